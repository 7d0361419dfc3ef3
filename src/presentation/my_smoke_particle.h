#pragma once
// mySmokeParticle: puffs smoke at a fixed rate from its own position, for as long as the scene
// lives, whether the train moves or not. Each puff is a copy of the pool's kind 0: it starts at
// `startSize`, grows to `endSize` in `scaleTime`, drifts up by `yPlus` and sideways by up to
// `xzPlus` in x and z in `moveTime` while wobbling, and is deactivated (back to the pool) when
// its drift ends. When the pool has no copy to give, that puff is skipped.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class mySmokeParticle : public Component {
public:
    Ref<GameObject> smokeObj;  ///< unused by the puffs (they come from the pool's kind 0)
    float spawnRate = 0.2f;    ///< seconds before the first puff and between puffs
    float startSize = 0.2f;    ///< uniform scale of a new puff
    float endSize = 1.0f;      ///< uniform scale a puff grows to
    float scaleTime = 1.0f;    ///< seconds of the growth
    float moveTime = 1.0f;     ///< seconds of the drift and of the wobble
    float yPlus = 2.0f;        ///< rise of a puff, world units
    float xzPlus = 0.5f;       ///< largest sideways drift in x and in z, world units

    /// Starts the repeating call "Spawn".
    void start() override;
    /// Emits one puff.
    void Spawn();
    static void describe(TypeBuilder<mySmokeParticle>& t);
};

}  // namespace railhop
