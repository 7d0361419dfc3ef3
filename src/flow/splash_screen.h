#pragma once
// splashScreen: the level loader of the first scene; it survives every scene load and holds
// the running level number. Here: the instance and the level number that the level scenes
// read; the loading itself comes with the level loader.
#include "platform/core/component.h"
#include "platform/core/types.h"

namespace railhop {

class splashScreen : public Component {
public:
    /// The loader that survives the loads; null in a scene run without the first scene.
    static splashScreen* instance;

    /// The running level number, from 1 ("_onLevel" read when the first scene starts).
    int onLevel = 1;

    void awake() override;
    void onDestroy() override;
    static void describe(TypeBuilder<splashScreen>& t);
};

/// The running level number: splashScreen's, or, in a scene run without the first scene, the
/// saved "_onLevel" (1 when absent or without a store).
int runningLevelNumber(Scene& scene);

}  // namespace railhop
