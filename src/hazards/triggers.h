#pragma once
// A one-shot track trigger: the first time the engine (collider tagged "Engine") enters
// it, it raises `OnEvent`, whose listeners the level scene sets (platform stops, end
// unloading, crossings, tutorials...). It stays spent until something outside clears
// `Trigger`: the boarding colliders' re-arm and the train's re-arm of an end trigger
// that came up short.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/scene_event.h"

namespace railhop {

class Collider;

class Triggers : public Component {
public:
    /// An event without arguments; its listeners are set in the scene.
    using MyEvent = SceneEvent;

    MyEvent OnEvent;               ///< raised once per arming, listeners in scene order
    bool EndSeq = false;           ///< scene value: deactivate this object when it fires
    bool Trigger = false;          ///< true once fired; cleared from outside to re-arm

    void onTriggerEnter(Collider& other) override;
    static void describe(TypeBuilder<Triggers>& t);
    /// Scene rules: a binding to platformManager.setPlatformInt names a platform it lists.
    static void checkSceneEntry(const ComponentEntryCheck& check);
};

}  // namespace railhop
