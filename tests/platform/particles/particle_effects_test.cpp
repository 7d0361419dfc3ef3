// Emitters and effect templates in an engine scene: an effect of emitters plays without a copy,
// any other is copied and removed; effects ride along with what they follow; live emitters
// loop while their object is active; the scene check speaks of bad values; and the game's own
// effect templates are all made of particles, the crash's blast staying smaller than the train.
#include <algorithm>

#include "game_test.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/particles/particle_effects.h"
#include "platform/particles/particle_system.h"
#include "platform/render/mesh_renderer.h"

namespace railhop {
namespace {

/// Holds an effect template for the test to play.
struct EffectHolder : Component {
    Ref<GameObject> effect;
    static void describe(TypeBuilder<EffectHolder>& t) { t.field("effect", &EffectHolder::effect); }
};

class ParticleEffectsTest : public GameTest {
protected:
    ParticleEffectsTest() {
        types().add<EffectHolder>("EffectHolder");
        setTemplatesDir(std::string(RAILHOP_SOURCE_DIR) + "/tests/platform/particles/templates");
    }
    /// A scene holding template `name`, and a plain object "mover".
    void loadHolding(const std::string& name) {
        load(R"({"objects": [{"id": "holder", "components": [{"type": "EffectHolder", "effect": "template:)" + name +
             R"("}]}, {"id": "mover"}]})");
    }
    GameObject& effect() { return *component<EffectHolder>("holder").effect; }
    ParticleSystem& particles() { return service<ParticleSystem>(); }
};

TEST_F(ParticleEffectsTest, AnEffectOfEmittersPlaysEachEmitterAtItsPlaceWithoutACopy) {
    loadHolding("sparks");
    ASSERT_TRUE(isParticleEffect(effect()));
    const std::size_t objects = scene().objectCount();
    EXPECT_EQ(playEffect(scene(), effect(), Vec3{10, 0, 0}, Quat{1, 0, 0, 0}, 2.0f, 3.0), nullptr);
    EXPECT_EQ(scene().objectCount(), objects);
    ASSERT_EQ(particles().liveCount(), 5u);
    int high = 0;
    for (const Particle& p : particles().particles()) {
        const ParticleLook look = particles().lookOf(p);
        EXPECT_FLOAT_EQ(look.position.x, 10.0f);
        if (look.position.y > 1.0f) {
            ++high;
            EXPECT_FLOAT_EQ(look.position.y, 4.0f) << "the child's offset, at the effect's scale";
            EXPECT_FLOAT_EQ(look.size, 2.0f) << "0.5 at the effect's scale 2 and the child's own 2";
        } else {
            EXPECT_FLOAT_EQ(look.size, 1.0f);
        }
    }
    EXPECT_EQ(high, 2);
    simulate(1.1);
    EXPECT_EQ(particles().liveCount(), 0u);
}

TEST_F(ParticleEffectsTest, AnyOtherTemplateIsCopiedScaledAndRemovedAfterItsSeconds) {
    loadHolding("solid-flash");
    EXPECT_FALSE(isParticleEffect(effect()));
    GameObject* copy = playEffect(scene(), effect(), Vec3{0, 1, 0}, Quat{1, 0, 0, 0}, 3.0f, 0.5, &object("mover").transform());
    ASSERT_NE(copy, nullptr);
    Ref<GameObject> alive(copy);
    EXPECT_EQ(copy->transform().parent(), &object("mover").transform());
    EXPECT_FLOAT_EQ(copy->transform().lossyScale().x, 3.0f);
    simulate(0.6);
    EXPECT_FALSE(alive);
}

TEST_F(ParticleEffectsTest, AttachedParticlesRideAlongWithWhatTheyFollow) {
    loadHolding("sparks");
    Transform& mover = object("mover").transform();
    ParticleSettings riding;
    riding.burst = 1;
    riding.speed = {0, 0};
    riding.lifetime = {5, 5};
    ParticleSettings trail = riding;
    trail.attached = false;
    // Played two units beside the mover: they keep that place as it moves.
    particles().play(riding, Vec3{2, 0, 0}, Quat{1, 0, 0, 0}, &mover);
    particles().play(trail, Vec3{2, 0, 0}, Quat{1, 0, 0, 0}, &mover);
    frames(1);
    mover.setPosition(Vec3{5, 0, 0});
    frames(1);
    ASSERT_EQ(particles().liveCount(), 2u);
    float xs[2] = {particles().particles()[0].position.x, particles().particles()[1].position.x};
    std::sort(xs, xs + 2);
    EXPECT_FLOAT_EQ(xs[0], 2.0f) << "a trail stays where it was made";
    EXPECT_FLOAT_EQ(xs[1], 7.0f);
    scene().destroy(object("mover"));
    frames(2);
    EXPECT_EQ(particles().liveCount(), 2u) << "what an effect made outlives what it followed";
}

TEST_F(ParticleEffectsTest, ALoopingEmitterMakesParticlesOnlyWhileItsObjectIsActive) {
    load(R"({"objects": [{"id": "chimney", "components": [{"type": "ParticleEmitter", "burst": 0, "rate": 30,
             "loop": true, "lifetime": [10, 10]}]}]})");
    simulate(1.0);
    EXPECT_EQ(particles().liveCount(), 30u);
    object("chimney").setActive(false);
    simulate(1.0);
    EXPECT_EQ(particles().liveCount(), 30u);
    object("chimney").setActive(true);
    simulate(1.0);
    EXPECT_EQ(particles().liveCount(), 60u);
    scene().destroy(object("chimney"));
    simulate(1.0);
    EXPECT_EQ(particles().liveCount(), 60u);
    EXPECT_EQ(particles().emissionsPlaying(), 1u) << "ends once its last particle has died";
}

TEST_F(ParticleEffectsTest, TheSceneCheckNamesAnEmittersBadValues) {
    struct Case {
        const char* fields;
        const char* message;
    };
    const Case cases[] = {
        {R"("lifetime": [2, 1])", R"(field "lifetime": is [least, most], got [2,1])"},
        {R"("speed": [-1, 1])", R"(field "speed": must not be negative)"},
        {R"("burst": -3)", R"(field "burst": must not be negative)"},
        {R"("size": [0.5, -1])", R"(field "size": must not be negative)"},
        {R"("sprite": "cloud")", R"(field "sprite": expected one of)"},
        {R"("blend": "multiply")", R"(field "blend": expected one of)"},
    };
    for (const Case& c : cases) {
        try {
            load(std::string(R"({"objects": [{"id": "fx", "components": [{"type": "ParticleEmitter", )") + c.fields +
                 "}]}]}");
            ADD_FAILURE() << c.fields << " was accepted";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The game's effects, as the level scenes name them, with the scale their callers give.
class GameEffectsTest : public ParticleEffectsTest {
protected:
    GameEffectsTest() { setTemplatesDir(std::string(RAILHOP_SOURCE_DIR) + "/assets/templates"); }
};

TEST_F(GameEffectsTest, EveryEffectTemplateIsMadeOfParticlesAndPlaysWhole) {
    struct Case {
        const char* name;
        float scale;
    };
    const Case cases[] = {{"burst", 7.0f},          {"car-hit", 3.0f},          {"coin-sparkle", 1.0f},
                          {"confetti", 1.0f},       {"hit-explosion", 3.0f},    {"money-burst", 1.0f},
                          {"pickup-flash", 1.0f},   {"train-explosion", 3.0f},  {"upgrade-capacity", 1.0f},
                          {"upgrade-fuel", 1.0f},   {"upgrade-ticket", 1.0f}};
    for (const Case& c : cases) {
        loadHolding(c.name);
        EXPECT_TRUE(isParticleEffect(effect())) << c.name;
        particles().clear();
        playEffect(scene(), effect(), Vec3{0.0f}, Quat{1, 0, 0, 0}, c.scale, 3.0);
        EXPECT_GT(particles().liveCount(), 0u) << c.name;
        EXPECT_EQ(particles().dropped(), 0u) << c.name;
        simulate(3.0);
        EXPECT_EQ(particles().liveCount(), 0u) << c.name << " is over within the seconds its callers give it";
    }
}

// The crash plays in slow motion with the train in the middle of the view: no part of the
// blast that a player sees clearly grows as tall as the engine (about 2 units).
TEST_F(GameEffectsTest, TheCrashBlastsStaySmallerThanTheTrain) {
    for (const char* name : {"hit-explosion", "train-explosion", "car-hit"}) {
        loadHolding(name);
        particles().clear();
        playEffect(scene(), effect(), Vec3{0.0f}, Quat{1, 0, 0, 0}, 3.0f, 3.0);
        float largest = 0.0f;
        for (int f = 0; f < 120; ++f) {
            for (const Particle& p : particles().particles()) {
                const ParticleLook look = particles().lookOf(p);
                if (look.color.a > 0.5f) largest = std::max(largest, look.size);
            }
            frames(1);
        }
        EXPECT_GT(largest, 0.0f) << name;
        EXPECT_LT(largest, 2.0f) << name;
    }
}

}  // namespace
}  // namespace railhop
