// When tweens move: chains without drift, time scale, delays, start order.
#include <cmath>

#include "tween_fixture.h"

namespace railhop {
namespace {

using TimingFixture = TweenFixture;

// A value bobbing between 0 and −1 for ever, each leg started from the last one's completion.
struct Bob {
    Bob(Component& ownerOfLegs, TweenSystem& system, double legSeconds)
        : owner(ownerOfLegs), tweens(system), leg(legSeconds) {}
    Component& owner;
    TweenSystem& tweens;
    double leg;
    float value = 0;
    int legsDone = 0;
    std::vector<std::uint64_t> finishFrames;
    Scene* scene = nullptr;
    Tween current;

    void next() {
        const float to = legsDone % 2 == 0 ? -1.0f : 0.0f;
        current = tweens.floatTo(owner, [this] { return value; }, [this](float v) { value = v; }, to, leg)
                      .setEase(Ease::Linear)
                      .onComplete([this] {
                          ++legsDone;
                          if (scene) finishFrames.push_back(scene->time().frameCount());
                          next();
                      });
    }
};

TEST_F(TimingFixture, AChainKeepsToItsScheduleOverAThousandLegs) {
    struct Case {
        double leg;
        double dt;
    };
    // Legs that fit a whole number of frames, and legs that end mid-frame: the time a leg
    // overshoots is handed to the next one, so leg k always ends in the first frame at or
    // after k × leg.
    for (const Case c : {Case{0.6, 1.0 / 60}, Case{0.25, 0.1}, Case{0.7, 1.0 / 30}, Case{0.05, 1.0 / 60},
                         Case{0.3, 0.125}}) {
        SCOPED_TRACE(testing::Message() << "leg " << c.leg << " dt " << c.dt);
        ComponentTypes localTypes;
        Scene local(localTypes);
        auto& tw = local.addService(std::make_unique<TweenSystem>());
        Bob bob{local.createObject("bob").addComponent<Component>(), tw, c.leg};
        bob.scene = &local;
        bob.next();
        const int legs = 1000;
        const auto lastFrame = static_cast<std::uint64_t>(std::ceil(legs * c.leg / c.dt - 1e-6));
        for (std::uint64_t f = 0; f < lastFrame; ++f) local.step(c.dt);
        ASSERT_EQ(bob.legsDone, legs);
        for (int k = 1; k <= legs; ++k) {
            const auto expected = static_cast<std::uint64_t>(std::ceil(k * c.leg / c.dt - 1e-6));
            ASSERT_EQ(bob.finishFrames[static_cast<std::size_t>(k - 1)], expected) << "leg " << k;
        }
        // The leg running now started at the planned time: its value shows the carried time.
        const double intoLeg = lastFrame * c.dt - legs * c.leg;
        EXPECT_NEAR(bob.value, -static_cast<float>(intoLeg / c.leg), 1e-4f);
    }
}

TEST_F(TimingFixture, AChainOfEmptyLegsMovesOneLegPerFrame) {
    Bob bob{owner, tweens, 0.0};
    bob.next();
    frames(3);
    EXPECT_EQ(bob.legsDone, 3);
}

TEST_F(TimingFixture, SlowMotionStretchesATween) {
    scene.time().setTimeScale(0.35);
    Tween tween = tweens.localMoveY(box, 1, 1.0).setEase(Ease::Linear);
    frames(28, 0.1);  // 28 × 0.035 = 0.98 s of game time
    EXPECT_TRUE(tween.alive());
    EXPECT_NEAR(box.localPosition().y, 0.98f, 1e-5f);
    frames(1, 0.1);
    EXPECT_FALSE(tween.alive());
    EXPECT_EQ(box.localPosition().y, 1.0f);
}

TEST_F(TimingFixture, ATweenOfTheTimeScaleRunsUnderTheScaleItWrites) {
    using Start = std::function<Tween(TweenSystem&, Scene&)>;
    const std::pair<const char*, Start> starts[] = {
        {"ramp helper", [](TweenSystem& tw, Scene& s) { return tw.slowMotionRamp(s.time(), 1.5); }},
        {"getter and setter",
         [](TweenSystem& tw, Scene& s) {
             s.time().setTimeScale(0.35);
             Component& rampOwner = s.createObject("ramp owner").addComponent<Component>();
             return tw.floatTo(rampOwner, [&s] { return static_cast<float>(s.time().timeScale()); },
                               [&s](float v) { s.time().setTimeScale(v); }, 1.0f, 1.5);
         }},
    };
    for (const auto& [name, start] : starts) {
        SCOPED_TRACE(name);
        ComponentTypes localTypes;
        Scene local(localTypes);
        auto& tw = local.addService(std::make_unique<TweenSystem>());
        Tween ramp = start(tw, local);
        EXPECT_NEAR(local.time().timeScale(), 0.35, 1e-7);
        // The same ramp worked out by hand: each frame's game time is the frame time times the
        // scale written in the frame before.
        const double dt = 1.0 / 60;
        double scale = 0.35, gameTime = 0;
        int frames = 0;
        while (ramp.alive()) {
            local.step(dt);
            ++frames;
            gameTime += dt * scale;
            scale = gameTime >= 1.5 - 1e-9 ? 1.0 : 0.35 + 0.65 * evaluateEase(kDefaultEase, static_cast<float>(gameTime / 1.5));
            ASSERT_NEAR(local.time().timeScale(), scale, 1e-5) << "frame " << frames;
        }
        EXPECT_EQ(local.time().timeScale(), 1.0);
        EXPECT_GT(frames, 90);  // longer than 1.5 s of real time
        EXPECT_LT(frames, 150);
    }
}

TEST_F(TimingFixture, TheGamePauseHoldsTheSlowMotionRampWhereItWas) {
    ComponentTypes localTypes;
    Scene local(localTypes);
    auto& tw = local.addService(std::make_unique<TweenSystem>());
    const double dt = 1.0 / 60;
    Tween ramp = tw.slowMotionRamp(local.time(), 1.0);
    for (int i = 0; i < 20; ++i) local.step(dt);
    const double eased = local.time().timeScale();
    ASSERT_GT(eased, 0.35);
    ASSERT_LT(eased, 1.0);

    local.time().setPaused(true);
    for (int i = 0; i < 600; ++i) local.step(dt);
    EXPECT_EQ(local.time().timeScale(), eased) << "the ramp holds, and the pause leaves the scale alone";
    EXPECT_TRUE(ramp.alive());

    local.time().setPaused(false);
    local.step(dt);
    EXPECT_GT(local.time().timeScale(), eased) << "it goes on from where it was";
    for (int i = 0; i < 200 && ramp.alive(); ++i) local.step(dt);
    EXPECT_EQ(local.time().timeScale(), 1.0);
}

TEST_F(TimingFixture, ADelayWaitsAndReadsTheStartValueWhenItEnds) {
    Tween tween = tweens.localMoveY(box, 10, 1.0).setDelay(0.5).setEase(Ease::Linear);
    frames(1);
    EXPECT_EQ(box.localPosition().y, 0.0f);
    box.setLocalPosition({0, 6, 0});  // moved while the tween waits
    frames(1);                        // delay over; nothing moved yet
    EXPECT_EQ(box.localPosition().y, 6.0f);
    frames(2);
    EXPECT_FLOAT_EQ(box.localPosition().y, 8.0f);  // half-way from 6, not from 0
    frames(2);
    EXPECT_FALSE(tween.alive());
    EXPECT_EQ(box.localPosition().y, 10.0f);
}

TEST_F(TimingFixture, TweensRunInStartOrderSoTheLaterWriteWins) {
    std::vector<int> order;
    float shared = 0;
    tweens.floatFromTo(owner, 0, 1, [&](float v) { shared = v; order.push_back(1); }, 1.0);
    tweens.floatFromTo(owner, 0, 100, [&](float v) { shared = v; order.push_back(2); }, 1.0);
    tweens.floatFromTo(owner, 0, 1, [&](float) { order.push_back(3); }, 1.0);
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FLOAT_EQ(shared, 100 * evaluateEase(kDefaultEase, 0.25f));
}

TEST_F(TimingFixture, UpdateRunsAfterEveryWriteAndCompletionAfterTheLast) {
    std::vector<std::string> log;
    float v = 0;
    tweens.floatFromTo(owner, 0, 1, [&](float x) { v = x; log.push_back("set"); }, 0.5)
        .onUpdate([&] { log.push_back("update " + std::to_string(v)); })
        .onComplete([&] { log.push_back("complete"); });
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"set", "update 0.750000", "set", "update 1.000000", "complete"}));
}

TEST_F(TimingFixture, ATweenStartedInAFrameMovesInThatFramesPass) {
    // A component starting a tween from its frame update: the tween pass of the same frame moves it.
    struct Starter : Component {
        TweenSystem* tweens = nullptr;
        bool done = false;
        void update() override {
            if (done) return;
            done = true;
            tweens->localMoveY(transform(), 1, 1.0).setEase(Ease::Linear);
        }
    };
    auto& starter = object.addComponent<Starter>();
    starter.tweens = &tweens;
    frames(1);
    EXPECT_FLOAT_EQ(box.localPosition().y, 0.25f);
}

}  // namespace
}  // namespace railhop
