// A running level's effects allocate nothing: bursts played from effect templates every few
// frames, a looping emitter and billboards moved by tweens, once the pools are warm.
#include "allocation_counter.h"
#include "game_test.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/particles/particle_effects.h"
#include "platform/particles/particle_system.h"

namespace railhop {
namespace {

/// Plays its effect every tenth frame, riding along with its own object.
struct Fireworks : Component {
    Ref<GameObject> effect;
    int frame = 0;
    void update() override {
        transform().setPosition(transform().position() + Vec3{0.1f, 0, 0});
        if (++frame % 10 == 0 && effect)
            playEffect(scene(), *effect, transform().position(), Quat{1, 0, 0, 0}, 3.0f, 3.0, &transform());
    }
    static void describe(TypeBuilder<Fireworks>& t) { t.field("effect", &Fireworks::effect); }
};

class ParticleAllocTest : public GameTest {
protected:
    ParticleAllocTest() {
        types().add<Fireworks>("Fireworks");
        setTemplatesDir(std::string(RAILHOP_SOURCE_DIR) + "/assets/templates");
    }
};

TEST_F(ParticleAllocTest, EffectsPlayingEveryFewFramesAllocateNothing) {
    load(R"({"objects": [
        {"id": "show", "components": [{"type": "Fireworks", "effect": "template:hit-explosion"}]},
        {"id": "chimney", "components": [{"type": "ParticleEmitter", "burst": 0, "rate": 40, "loop": true}]},
        {"id": "puff", "components": [{"type": "Billboard", "sprite": "smoke"}]}]})");
    frames(120);  // warm
    const auto before = testing::allocationCount();
    frames(600);
    EXPECT_EQ(testing::allocationCount() - before, 0u);
    EXPECT_GT(service<ParticleSystem>().liveCount(), 100u);
    EXPECT_EQ(service<ParticleSystem>().dropped(), 0u);
}

}  // namespace
}  // namespace railhop
