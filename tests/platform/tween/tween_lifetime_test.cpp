// How tweens end: kill, destroyed targets, complete, complete-all, scene loads.
#include "platform/core/loaded_scene.h"
#include "tween_fixture.h"

namespace railhop {
namespace {

using LifetimeFixture = TweenFixture;

// Counts a tween's callbacks.
struct Calls {
    int updates = 0;
    int completions = 0;
    // Both callbacks capture this, so the Calls object must stay in place for as long as the tween
    // can run them.
    Tween watch(Tween t) {
        return t.onUpdate([this] { ++updates; }).onComplete([this] { ++completions; });
    }
};

// One frame of 0.25 s is a quarter of the linear way to 4, so y stops at 1. The four later frames
// would finish the tween had the kill not worked.
TEST_F(LifetimeFixture, KillStopsWhereItIsWithoutCallbacks) {
    Calls calls;
    Tween tween = calls.watch(tweens.localMoveY(box, 4, 1.0).setEase(Ease::Linear));
    frames(1);
    tween.kill();
    frames(4);
    EXPECT_FALSE(tween.alive());
    EXPECT_EQ(box.localPosition().y, 1.0f);
    EXPECT_EQ(calls.updates, 1);
    EXPECT_EQ(calls.completions, 0);
}

TEST_F(LifetimeFixture, KillTweensOfAnObjectLeavesOthersRunning) {
    Calls calls;
    calls.watch(tweens.localMoveY(box, 4, 1.0));
    // Owned by another object but targeted at this one: the kill goes by target, so this counts as
    // the second of the two.
    calls.watch(tweens.floatFromTo(owner, 0, 1, [](float) {}, 1.0).setTarget(object));
    Tween onParent = tweens.scale(parent.transform(), Vec3(2.0f), 1.0);
    EXPECT_EQ(tweens.killTweensOf(object), 2u);
    frames(4);
    EXPECT_EQ(calls.updates + calls.completions, 0);
    EXPECT_EQ(parent.transform().localScale(), Vec3(2.0f));
    EXPECT_FALSE(onParent.alive());
}

TEST_F(LifetimeFixture, AStaleHandleLeavesTheTweenThatReusedItsSlotAlone) {
    Tween first = tweens.localMoveY(box, 1, 0.25);
    frames(2);  // first ends; its record goes back to the pool
    Tween second = tweens.localMoveX(box, 1, 1.0);
    ASSERT_FALSE(first.alive());
    // A call on the old handle would show if it reached the new tween: kill or complete would end
    // it, and a delay of 5 s would keep x from reaching 1 within the last four frames.
    first.kill();
    first.complete();
    first.setDelay(5).setEase(Ease::InExpo);
    EXPECT_TRUE(second.alive());
    EXPECT_FALSE(first == second);
    frames(4);
    EXPECT_EQ(box.localPosition().x, 1.0f);
    Tween empty;
    EXPECT_FALSE(empty.alive());
    empty.kill();  // harmless
}

TEST_F(LifetimeFixture, ADestroyedTargetEndsItsTweensSilently) {
    GameObject& other = scene.createObject("gauge owner");
    float gauge = 0;
    Calls moveCalls, valueCalls;
    Tween move = moveCalls.watch(tweens.move(box, {0, 5, 0}, 1.0));
    // The target decides the tween's life here: the owner survives, and destroying other ends it.
    Tween value = valueCalls.watch(
        tweens.floatFromTo(owner, 0, 1, [&](float v) { gauge = v; }, 1.0).setTarget(other));
    frames(1);
    // Frame two reaches the delay, runs the tweens and then destroys, which is why both counters
    // end at 2 and not at 1.
    scene.destroy(object, 0.25);  // due in the next frame, at its end
    scene.destroy(other, 0.25);
    EXPECT_TRUE(move.alive());
    frames(1);  // the destroy frame still runs the tweens
    const float gaugeAtDestroy = gauge;
    EXPECT_FALSE(move.alive());
    EXPECT_FALSE(value.alive());
    frames(4);
    EXPECT_EQ(gauge, gaugeAtDestroy);
    EXPECT_EQ(moveCalls.updates, 2);
    EXPECT_EQ(valueCalls.updates, 2);
    EXPECT_EQ(moveCalls.completions + valueCalls.completions, 0);
    EXPECT_EQ(tweens.runningCount(), 0u);
    tweens.completeAll();  // nothing left to complete, nothing touched
    EXPECT_EQ(moveCalls.completions + valueCalls.completions, 0);
}

TEST_F(LifetimeFixture, TweensKeepRunningOnInactiveObjects) {
    object.setActive(false);
    Tween tween = tweens.scale(box, {0, 0, 0}, 0.5);
    frames(2);
    EXPECT_FALSE(tween.alive());
    EXPECT_EQ(box.localScale(), Vec3(0.0f));
}

TEST_F(LifetimeFixture, CompleteJumpsToTheEndAndRunsTheCallback) {
    Calls calls;
    // No frame runs, so the 2 s delay is still pending; completing has to skip it, write the end
    // value and give one update and one completion.
    Tween tween = calls.watch(tweens.localMoveY(box, 3, 1.0).setDelay(2.0));
    tween.complete();
    EXPECT_FALSE(tween.alive());
    EXPECT_EQ(box.localPosition().y, 3.0f);
    EXPECT_EQ(calls.updates, 1);
    EXPECT_EQ(calls.completions, 1);
    tween.complete();  // once only
    EXPECT_EQ(calls.completions, 1);
}

TEST_F(LifetimeFixture, CompleteAllFinishesTheRunningTweensInStartOrder) {
    GameObject& hidden = scene.createObject("hidden pickup");
    hidden.setActive(false);
    std::vector<std::string> log;
    float fuel = 2;
    // The callback reads fuel when it runs, so "fuel 9.000000" shows that the end value is written
    // before the completion callback.
    tweens.floatFromTo(owner, 2, 9, [&](float v) { fuel = v; }, 0.7).onComplete([&] { log.push_back("fuel " + std::to_string(fuel)); });
    tweens.scale(hidden.transform(), Vec3(0.0f), 0.5).onComplete([&] {
        log.push_back("pickup");
        hidden.setActive(false);
    });
    Tween killed = tweens.localMoveY(box, 9, 1.0).onComplete([&] { log.push_back("killed"); });
    tweens.punchScale(box, Vec3(0.5f), 1.0).onComplete([&] { log.push_back("punch"); });
    scene.time().setTimeScale(0.35);
    tweens.floatTo(owner, [&] { return static_cast<float>(scene.time().timeScale()); },
                   [&](float v) { scene.time().setTimeScale(v); }, 1.0f, 1.5)
        .onComplete([&] { log.push_back("ramp"); });
    // A frame of 0.25 s is shorter than the shortest duration here, 0.5 s, so the tweens are all
    // midway when completeAll is called.
    frames(1);
    killed.kill();

    tweens.completeAll();
    EXPECT_EQ(log, (std::vector<std::string>{"fuel 9.000000", "pickup", "punch", "ramp"}));
    EXPECT_EQ(hidden.transform().localScale(), Vec3(0.0f));
    EXPECT_EQ(box.localScale(), Vec3(1.0f));  // the punch is back at its start
    EXPECT_EQ(scene.time().timeScale(), 1.0);
    EXPECT_EQ(tweens.runningCount(), 0u);
}

TEST_F(LifetimeFixture, CompleteAllAdvancesASelfRestartingChainByOneLegPerCall) {
    // The bob of a pin: down 1, up 1, for ever.
    int legs = 0;
    // The callbacks refer to leg itself by reference, so it must outlive them. Raising legs before
    // calling it picks the other direction: 0 goes to -1, 1 goes back to 0.
    std::function<void()> leg = [&] {
        const float to = legs % 2 == 0 ? -1.0f : 0.0f;
        tweens.localMoveY(box, to, 0.6).onComplete([&] {
            ++legs;
            leg();
        });
    };
    leg();
    // The tween that the callback starts is left out of this call; including it would make the
    // chain endless.
    tweens.completeAll();
    EXPECT_EQ(legs, 1);
    EXPECT_EQ(box.localPosition().y, -1.0f);
    EXPECT_EQ(tweens.runningCount(), 1u);  // the next leg runs normally
    // Legs 2, 3 and 4 end at 0, -1 and 0.
    for (int k = 0; k < 3; ++k) tweens.completeAll();
    EXPECT_EQ(legs, 4);
    EXPECT_EQ(box.localPosition().y, 0.0f);
    // 0.3 s is half a leg.
    frames(1, 0.3);
    EXPECT_EQ(legs, 4);
    EXPECT_LT(box.localPosition().y, 0.0f);  // leg 5 is on its way down
}

TEST_F(LifetimeFixture, CompleteAllFromACompletionCallbackDuringTheFrame) {
    // A completion callback (inside the tween pass) completes everything else.
    std::vector<std::string> log;
    tweens.localMoveY(box, 1, 0.25).onComplete([&] {
        log.push_back("first");
        // This call runs the second tween's callback before it returns, which puts "second"
        // between "first" and "first done".
        tweens.completeAll();
        log.push_back("first done");
    });
    tweens.localMoveX(box, 5, 3.0).onComplete([&] {
        log.push_back("second");
        tweens.completeAll();  // nested: nothing new to complete
        // Started while both calls are at work, so neither completes it and it is the one tween
        // left afterwards.
        tweens.localMoveZ(box, 2, 1.0).onComplete([&] { log.push_back("third"); });
    });
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "first done"}));
    EXPECT_EQ(box.localPosition(), Vec3(5, 1, 0));
    EXPECT_EQ(tweens.runningCount(), 1u);
    frames(4);
    EXPECT_EQ(log.back(), "third");
    EXPECT_EQ(box.localPosition(), Vec3(5, 1, 2));
}

TEST_F(LifetimeFixture, CompleteAllInsideTheFrameKeepsStartOrderWhenLegsEndTogether) {
    // A tween that ends in the same pass, just before a completion callback starts a new tween
    // and completes all: the new tween is the youngest, so it completes last.
    std::vector<std::string> log;
    tweens.localMoveX(box, 1, 0.25);
    tweens.localMoveY(box, 1, 0.25).onComplete([&] {
        // At 5 s, this tween and "older" cannot end by themselves in the one frame, so the log
        // shows the order of completeAll alone.
        tweens.floatFromTo(owner, 0, 1, [](float) {}, 5.0).onComplete([&] { log.push_back("new"); });
        tweens.completeAll();
    });
    tweens.localMoveZ(box, 1, 5.0).onComplete([&] { log.push_back("older"); });
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"older", "new"}));
    EXPECT_EQ(tweens.runningCount(), 0u);
}

TEST_F(LifetimeFixture, ASceneLoadKillsAllButGlobalTweensWithoutCallbacks) {
    scene.setSceneLoader([](Scene&, int) { return LoadedScene{"next", Json(), {}}; });
    GameObject& keeper = scene.createObject("kept across loads");
    // Keeping the object does not keep its tween: of the three, just the global ramp survives the
    // load.
    scene.keepAcrossLoads(keeper);
    Calls local, onKeeper, ramp;
    local.watch(tweens.floatFromTo(owner, 0, 1, [](float) {}, 1.0));
    onKeeper.watch(tweens.localMoveY(keeper.transform(), 1, 1.0));
    Tween global = ramp.watch(tweens.slowMotionRamp(scene.time(), 1.0));
    frames(1);
    scene.loadScene(0);
    EXPECT_EQ(tweens.runningCount(), 1u);
    EXPECT_TRUE(global.alive());
    // 20 frames make 5 s, enough for the 1 s tweens to finish, so update counts still at 1 mean
    // that they were gone.
    frames(20);
    EXPECT_EQ(local.updates, 1);
    EXPECT_EQ(onKeeper.updates, 1);
    EXPECT_EQ(local.completions + onKeeper.completions, 0);
    EXPECT_EQ(ramp.completions, 1);
    EXPECT_EQ(scene.time().timeScale(), 1.0);
}

}  // namespace
}  // namespace railhop
