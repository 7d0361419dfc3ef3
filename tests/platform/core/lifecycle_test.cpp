/*
 * Pins down when a scene wakes, starts, updates, pauses and destroys components. Recorders write
 * each hook they receive to the fixture's shared journal, and the tests step frames and compare
 * the journal, or the entries of one hook, with the expected order. Awake comes with attaching
 * unless it is held back, while start waits for the first frame in which the component can run. A
 * destroy asked for within a frame is carried out at its end, and one asked for between frames at
 * once, so small local components are used to act from inside update().
 */
#include "core_fixture.h"

namespace railhop::testing {
namespace {

using Lifecycle = CoreTest;

TEST_F(Lifecycle, StartRunsOnceBeforeTheFirstUpdateAndUpdatesFollowCreationOrder) {
    auto& a = scene.createObject("a");
    auto& b = scene.createObject("b");
    recorder(a, "a");
    recorder(b, "b");
    frames(2);
    // Each phase finishes for both objects before the next begins, and the second frame has no
    // start entries.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.awake", "b.awake", "a.start", "b.start", "a.update", "b.update",
                                                 "a.late", "b.late", "a.update", "b.update", "a.late", "b.late"}));
}

TEST_F(Lifecycle, SceneAwakesAllRunBeforeAnyStart) {
    auto& a = scene.createObject("a");
    auto& b = scene.createObject("b");
    std::vector<Component*> batch;
    for (auto* o : {&a, &b}) {
        auto c = std::make_shared<Recorder>();
        c->journal = &journal;
        c->label = o->name();
        // Holding back the wake lets both components be attached first, as for a scene whose
        // objects must all exist before any of them wakes.
        batch.push_back(&scene.attachComponent(*o, c, nullptr, /*wake=*/false));
    }
    EXPECT_TRUE(journal.empty());
    scene.wake(batch);
    frames(1);
    ASSERT_GE(journal.size(), 4u);
    // Updates follow in the same frame, so only the first four entries are compared.
    EXPECT_EQ((std::vector<std::string>(journal.begin(), journal.begin() + 4)),
              (std::vector<std::string>{"a.awake", "b.awake", "a.start", "b.start"}));
}

TEST_F(Lifecycle, InactiveOrDisabledComponentsStartWhenTheyFirstRun) {
    auto& parent = scene.createObject("panel");
    auto& child = scene.createObject("label", &parent);
    // Switched off before the recorder is attached, which shows that a component in an inactive
    // tree still wakes.
    parent.setActive(false);
    auto& r = recorder(child, "label");
    auto& off = recorder(scene.createObject("off"), "off");
    off.setEnabled(false);
    frames(3);
    // Three frames pass without a start or an update for either one: an inactive parent and a
    // disabled component hold them back alike.
    EXPECT_EQ(journal, (std::vector<std::string>{"label.awake", "off.awake"}));
    EXPECT_FALSE(r.started());
    parent.setActive(true);
    frames(1);
    EXPECT_EQ(calls("start"), std::vector<std::string>{"label.start"});
    off.setEnabled(true);
    frames(1);
    EXPECT_EQ(calls("start"), (std::vector<std::string>{"label.start", "off.start"}));
    // The label updates in the frame after its parent is activated and again in the next one,
    // where the other component runs for the first time.
    EXPECT_EQ(calls("update"), (std::vector<std::string>{"label.update", "label.update", "off.update"}));
}

TEST_F(Lifecycle, DestroyRunsTheHookOnceForTheTreeAtTheEndOfTheFrame) {
    auto& root = scene.createObject("root");
    auto& child = scene.createObject("child", &root);
    recorder(root, "root");
    recorder(child, "child");
    // These references do not keep their targets alive; they read empty once the objects are gone.
    Ref<GameObject> rootRef(&root), childRef(&child);
    frames(1);
    journal.clear();

    struct Killer : Component {
        // A raw pointer that does not notice the destroy, so only one frame may run while this
        // component exists.
        GameObject* victim = nullptr;
        void update() override {
            // Called during update(), so the victim is only marked and may still be used in the
            // two lines that follow.
            scene().destroy(*victim);
            scene().destroy(*victim);  // already due: a no-op
            EXPECT_TRUE(victim->destroyRequested());
        }
    };
    auto& killer = scene.createObject("killer").addComponent<Killer>();
    killer.victim = &root;
    frames(1);
    // The victims still ran this frame's late update; destroy came at the end.
    EXPECT_EQ(calls("destroy"), (std::vector<std::string>{"root.destroy", "child.destroy"}));
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    scene.destroy(killer.gameObject());
    // The tree's hooks do not run again when something else is destroyed later.
    EXPECT_EQ(calls("destroy").size(), 2u);
}

TEST_F(Lifecycle, DelayedDestroyUsesGameTimeAndAnObjectDestroyedBeforeStartNeverStarts) {
    auto& o = scene.createObject("effect");
    recorder(o, "effect");
    scene.destroy(o, 0.5);
    // Set after the destroy was asked for, the scale still stretches the delay: 0.5 s now takes 60
    // frames instead of 30.
    scene.time().setTimeScale(0.5);
    frames(59);  // 59 frames at half speed: 0.49 s of game time
    EXPECT_TRUE(calls("destroy").empty());
    frames(1);
    EXPECT_EQ(calls("destroy"), std::vector<std::string>{"effect.destroy"});

    journal.clear();
    struct Spawner : Component {
        std::vector<std::string>* journal = nullptr;
        void update() override {
            // Sixty frames have run so far, so this acts in the first of the two frames below and
            // leaves the second to show that nothing follows.
            if (scene().time().frameCount() != 61) return;
            auto& fresh = scene().createObject("fresh");
            auto c = std::make_shared<Recorder>();
            c->journal = journal;
            c->label = "fresh";
            scene().attachComponent(fresh, c, nullptr);
            // Attaching has already woken the recorder. The object is gone by the end of this
            // frame, before a start could reach it.
            scene().destroy(fresh);
        }
    };
    scene.createObject("spawner").addComponent<Spawner>().journal = &journal;
    frames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"fresh.awake", "fresh.destroy"}));
}

TEST_F(Lifecycle, DestroyDropsPendingCallsAndRoutinesWithoutRunningThem) {
    auto& o = scene.createObject("o");
    auto& r = recorder(o, "o");
    int ran = 0;
    r.invoke("later", 0.1, [&] { ++ran; });
    r.invokeRepeating("tick", 0.0, 0.05, [&] { ++ran; });
    frames(1);
    // The tick is due from the first frame on, so the count may already be above zero; only a
    // later change matters.
    const int before = ran;
    scene.destroy(o);
    // Thirty frames are 0.5 s, well past the 0.1 s call and several 0.05 s periods.
    frames(30);
    EXPECT_EQ(ran, before);
    // An empty queue shows that the calls were removed, not just skipped when they came due.
    EXPECT_EQ(scene.timers().pendingCount(), 0u);
}

TEST_F(Lifecycle, PauseReachesEveryAwakeComponent) {
    recorder(scene.createObject("a"), "a");
    auto& hidden = scene.createObject("b");
    hidden.setActive(false);
    recorder(hidden, "b");
    scene.setPaused(true);
    // Asking for the state the scene is already in sends nothing, so each recorder gets one pause
    // and one resume.
    scene.setPaused(true);
    scene.setPaused(false);
    // The hook does not depend on being active: the hidden object gets it as well.
    EXPECT_EQ(calls("pause"), (std::vector<std::string>{"a.pause", "b.pause"}));
    EXPECT_EQ(calls("resume"), (std::vector<std::string>{"a.resume", "b.resume"}));
}

TEST_F(Lifecycle, RestartRunsStartAgainBeforeTheNextFrameForStartedComponentsOfTheTree) {
    auto& root = scene.createObject("root");
    auto& child = scene.createObject("child", &root);
    recorder(root, "root");
    recorder(child, "child");
    auto& waiting = recorder(scene.createObject("waiting", &root), "waiting");
    waiting.setEnabled(false);  // never started: restart leaves it to its first start
    frames(1);
    scene.restart(root);
    scene.restart(root);  // asked twice before the frame: still one start each
    // A restart is only noted here; the starts themselves wait for the next frame.
    EXPECT_EQ(calls("start"), (std::vector<std::string>{"root.start", "child.start"}));
    frames(1);
    // The first pair comes from the first frame and the second from the restart, again with the
    // parent before the child.
    EXPECT_EQ(calls("start"), (std::vector<std::string>{"root.start", "child.start", "root.start", "child.start"}));
    waiting.setEnabled(true);
    frames(1);
    EXPECT_EQ(calls("start").back(), "waiting.start");
    EXPECT_EQ(calls("awake").size(), 3u);  // a restart does not wake anything again
}

TEST_F(Lifecycle, HeldCopiesStartOnlyWhenRestartedAndThenAfterEarlierOnes) {
    // A pool's spare copy made ahead starts when handed out, after a copy made before it that
    // was handed out first in the same frame: as copies made on the spot would.
    auto& spare = scene.createObject("spare");
    recorder(spare, "spare");
    // Without this the spare copy would start in the first of the frames below, as it is active
    // and enabled.
    scene.holdStarts(spare);
    frames(3);
    EXPECT_TRUE(calls("start").empty());
    auto& made = scene.createObject("made");
    recorder(made, "made");
    scene.restart(spare);
    frames(1);
    // The order follows the moment each became due to start, not creation: the spare was created
    // first but released last.
    EXPECT_EQ(calls("start"), (std::vector<std::string>{"made.start", "spare.start"}));
    scene.restart(spare);  // started now: a restart starts it over, once
    frames(1);
    EXPECT_EQ(calls("start").back(), "spare.start");
    // One start for the other copy and two for the spare.
    EXPECT_EQ(calls("start").size(), 3u);
}

TEST_F(Lifecycle, RefsReadEmptyOnceTheirTargetIsGone) {
    auto& o = scene.createObject("o");
    auto& r = recorder(o, "o");
    Ref<Recorder> ref(&r);
    Ref<GameObject> objectRef(&o);
    EXPECT_EQ(ref.get(), &r);
    // Only the component goes; its object stays, as the object reference shows.
    scene.destroy(r);  // outside a frame: at once
    EXPECT_FALSE(ref);
    EXPECT_TRUE(objectRef);
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
}

}  // namespace
}  // namespace railhop::testing
