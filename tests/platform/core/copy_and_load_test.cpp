/*
 * Exercises how a scene copies object trees, keeps templates and swaps its content on a load.
 * Copying works through the fields that a component type describes, so a type has to be registered
 * before a tree holding it is instantiated. References to something within the tree then lead to
 * its counterpart in the copy, while references to the outside stay as they are. Templates are
 * copied in the same way but take no part in frames themselves. Loads go through a build list and
 * a loader callback that fills the scene for a given index.
 */
#include <gmock/gmock.h>

#include "core_fixture.h"
#include "platform/core/loaded_scene.h"
#include "platform/core/types.h"

namespace railhop::testing {
namespace {

// Holds a field of each kind the copy tests need: a plain number, an object reference, a component
// reference and a list of references. The awake counters are bookkeeping for the tests and are
// left out of describe().
struct Part : Component {
    int count = 0;
    Ref<GameObject> target;  // may point inside or outside the copied tree
    Ref<Part> buddy;
    std::vector<Ref<Transform>> pivots;
    int awakes = 0;
    void awake() override {
        ++awakes;
        awakeSawCount = count;
    }
    // Starts at -1, so a part that never woke can be told from one that woke while its count was
    // 0.
    int awakeSawCount = -1;
    static void describe(TypeBuilder<Part>& t) {
        t.field("count", &Part::count);
        t.field("target", &Part::target);
        t.field("buddy", &Part::buddy);
        t.field("pivots", &Part::pivots);
    }
};

class CopyAndLoad : public CoreTest {
protected:
    // The base class has already built the scene from types at this point, so types registered
    // after the scene's construction must still count.
    CopyAndLoad() { types.add<Part>("Part"); }
};

TEST_F(CopyAndLoad, CopiesRemapReferencesInsideTheTreeAndKeepOutsideOnes) {
    auto& outside = scene.createObject("outside");
    auto& root = scene.createObject("coach");
    auto& seat = scene.createObject("seat", &root);
    seat.transform().setLocalPosition({0, 1, 2});
    auto& rootPart = root.addComponent<Part>();
    auto& seatPart = seat.addComponent<Part>();
    rootPart.count = 7;
    rootPart.target = &seat;
    rootPart.buddy = &seatPart;
    // One entry lies inside the tree and one outside, so a single list needs both treatments.
    rootPart.pivots = {&seat.transform(), &outside.transform()};
    seatPart.target = &outside;

    GameObject& copy = scene.instantiate(root, Vec3{5, 0, 0}, quatFromEuler({0, 90, 0}));
    auto* copyPart = copy.getComponent<Part>();
    ASSERT_NE(copyPart, nullptr);
    // The seat is the only child of the coach, so the copy's first child is the copied seat.
    GameObject* copySeat = &copy.transform().child(0)->gameObject();
    EXPECT_NE(copySeat, &seat);
    EXPECT_EQ(copyPart->count, 7);
    EXPECT_EQ(copyPart->awakeSawCount, 7) << "fields are copied before the copy wakes";
    EXPECT_EQ(copyPart->target.get(), copySeat);
    EXPECT_EQ(copyPart->buddy.get(), copySeat->getComponent<Part>());
    ASSERT_EQ(copyPart->pivots.size(), 2u);
    EXPECT_EQ(copyPart->pivots[0].get(), &copySeat->transform());
    EXPECT_EQ(copyPart->pivots[1].get(), &outside.transform());
    EXPECT_EQ(copySeat->getComponent<Part>()->target.get(), &outside);
    // The copied seat keeps its local offset (0, 1, 2). A yaw of 90 degrees turns its z of 2
    // towards +X, which gives 5 + 2 = 7.
    EXPECT_NEAR(copySeat->transform().position().x, 7.0f, 1e-4f);

    auto& parent = scene.createObject("engine");
    parent.transform().setPosition({0, 0, 10});
    GameObject& under = scene.instantiate(root, &parent.transform());
    EXPECT_EQ(under.transform().parent(), &parent.transform());
    // The coach itself sits at the origin, so a copy that keeps this as its local position under
    // the engine ends up at the engine's z of 10.
    EXPECT_NEAR(under.transform().position().z, 10.0f, 1e-4f);
}

TEST_F(CopyAndLoad, TemplatesNeverRunAndTheirCopiesDo) {
    auto& tpl = scene.createTemplateObject("puff");
    auto& part = tpl.addComponent<Part>();
    // Set on the sleeping template, this value has to reach the copies made from it.
    part.count = 3;
    scene.registerTemplate("puff", tpl);
    ASSERT_EQ(scene.findTemplate("puff"), &tpl);
    frames(2);
    EXPECT_EQ(part.awakes, 0);
    EXPECT_EQ(scene.componentCount(), 0u) << "template components are not part of the frame";

    GameObject& copy = scene.instantiate(tpl, Vec3{1, 2, 3}, Quat(1, 0, 0, 0));
    EXPECT_FALSE(copy.isTemplate());
    ASSERT_NE(copy.getComponent<Part>(), nullptr);
    // No frame has been stepped since the copy was made, so the wake happened inside
    // instantiate().
    EXPECT_EQ(copy.getComponent<Part>()->awakes, 1);
    EXPECT_EQ(copy.getComponent<Part>()->count, 3);
    EXPECT_EQ(part.awakes, 0);
}

TEST_F(CopyAndLoad, ATreeWithAnUnregisteredComponentIsRefusedWholeAndCreatesNothing) {
    auto& tpl = scene.createTemplateObject("puff");
    tpl.addComponent<Part>();
    auto& child = scene.createTemplateObject("smoke", &tpl);
    // The unregistered component sits on the child and not on the root, so a check of the root
    // alone would miss it and leave half a copy behind.
    scene.attachComponent(child, std::make_shared<Recorder>(), nullptr);  // never registered
    // Taken before the attempt, so that a root object left over from a refused copy would show up
    // in the comparison.
    const std::size_t before = scene.rootObjects().size();
    EXPECT_THROW(scene.instantiate(tpl, Vec3{}, Quat(1, 0, 0, 0)), std::logic_error);
    EXPECT_EQ(scene.rootObjects().size(), before);
    EXPECT_EQ(scene.componentCount(), 0u);
}

// Copies itself twice when it starts: a scene that doubles every frame.
struct Breeder : Component {
    Ref<GameObject> self;
    void start() override {
        for (int i = 0; i < 2; ++i) scene().instantiate(*self, Vec3{}, Quat(1, 0, 0, 0));
    }
    static void describe(TypeBuilder<Breeder>& t) { t.field("self", &Breeder::self); }
};

TEST_F(CopyAndLoad, ATemplateThatCopiesItselfStopsAtTheCapNamingIt) {
    types.add<Breeder>("Breeder");
    auto& tpl = scene.createTemplateObject("breeder");
    // The reference points at the template's own root, inside the tree, so in each copy it names
    // that copy, which then goes on to copy itself.
    tpl.addComponent<Breeder>().self = Ref<GameObject>(&tpl);
    scene.registerTemplate("breeder", tpl);
    scene.instantiate(tpl, Vec3{}, Quat(1, 0, 0, 0));
    std::string message;
    try {
        // If each generation starts one frame after it is made, the total grows 1, 3, 7 and so on:
        // 131071 after 16 frames, with the cap reached in the 17th. Forty frames leave ample room,
        // and without a throw the message stays empty and the check below fails.
        for (int frame = 0; frame < 40; ++frame) scene.step(kFrame);
    } catch (const std::length_error& e) {
        message = e.what();
    }
    EXPECT_THAT(message, ::testing::HasSubstr("copying \"breeder\" (1 objects) would take the scene past 200000 live objects"));
    // Each copy is a single object, so the scene fills up to exactly the cap before one is
    // refused.
    EXPECT_EQ(scene.objectCount(), Scene::kMaxLiveObjects);
    EXPECT_THROW(scene.createObject("one more"), std::length_error);
}

TEST_F(CopyAndLoad, DeepTreesCopyActivateAndDestroyWithoutRecursion) {
    // Deep enough to overflow the stack of a recursive walk under the sanitizers.
    constexpr int kDepth = 50000;
    GameObject* root = &scene.createTemplateObject("link");
    GameObject* leaf = root;
    // Each new link becomes the child of the one before, giving a single chain of 50000 objects.
    for (int i = 1; i < kDepth; ++i) leaf = &scene.createTemplateObject("link", leaf);
    // The bottom link refers to the top one, so remapping has to work across the whole depth of
    // the chain.
    leaf->addComponent<Part>().target = Ref<GameObject>(root);

    GameObject& copy = scene.instantiate(*root, Vec3{1, 0, 0}, Quat(1, 0, 0, 0));
    // Only the copied links are counted; the 50000 template links are not.
    ASSERT_EQ(scene.objectCount(), static_cast<std::size_t>(kDepth));
    Part* part = scene.findComponent<Part>();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->target.get(), &copy);
    part->gameObject().transform().setPosition(Vec3{0, 0, 0});
    // The copied root stands at x = 1 and the links between have no offset, so the leaf's parent
    // is at x = 1 too. A world x of 0 is then a local x of -1.
    EXPECT_NEAR(part->gameObject().transform().localPosition().x, -1.0f, 1e-6f);
    // Only the root is switched, yet the state read at the far end of the chain has to follow.
    copy.setActive(false);
    EXPECT_FALSE(part->gameObject().activeInHierarchy());
    copy.setActive(true);
    EXPECT_TRUE(part->gameObject().activeInHierarchy());
    scene.destroy(copy);
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(CopyAndLoad, ALoadReplacesTheSceneButKeepsSurvivors) {
    std::vector<int> loads;
    scene.setBuildList({"loader", "level1"});
    // The callback captures loads and the journal by reference, so loads must outlive any load
    // this test triggers. Each call adds one recorded object named after the index, which lets the
    // checks tell the two scenes apart.
    scene.setSceneLoader([&](Scene& s, int index) {
        loads.push_back(index);
        auto& o = s.createObject("content" + std::to_string(index));
        auto rec = std::make_shared<Recorder>();
        rec->journal = &journal;
        rec->label = o.name();
        s.attachComponent(o, rec, nullptr);
        return LoadedScene{"scene" + std::to_string(index), {}, {}};
    });
    scene.loadScene(0);
    auto& keeper = scene.createObject("splash");
    recorder(keeper, "splash");
    scene.keepAcrossLoads(keeper);
    frames(1);

    // This type is never registered: adding a component directly does not need that, only copying
    // does.
    struct LoadNext : Component {
        void update() override {
            // One frame has run before the button exists, so its first update is in frame 2. The
            // load is thus asked for in mid-frame, by a component that the load itself removes,
            // and is complete once the step returns.
            if (scene().time().frameCount() == 2) scene().loadScene(1);
        }
    };
    scene.createObject("button").addComponent<LoadNext>();
    frames(1);
    EXPECT_EQ(scene.buildIndex(), 1);
    EXPECT_EQ(scene.sceneName(), "scene1");
    EXPECT_EQ(scene.find("content0"), nullptr);
    EXPECT_EQ(scene.find("button"), nullptr);
    EXPECT_NE(scene.find("splash"), nullptr);
    EXPECT_NE(scene.find("content1"), nullptr);
    // The kept splash must not report a destroy, and the button carries no recorder, which leaves
    // content0 alone.
    EXPECT_EQ(calls("destroy"), std::vector<std::string>{"content0.destroy"});
    // The survivor goes on as it was: it is neither woken nor started a second time.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "splash.start"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "splash.awake"), 1);
    // The build list has two entries, so only 0 and 1 are valid indices.
    EXPECT_THROW(scene.loadScene(5), std::out_of_range);
}

}  // namespace
}  // namespace railhop::testing
