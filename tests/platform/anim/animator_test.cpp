// Animation controller: parameters, state changes and the weights of a cross-fade over time.
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop {
namespace {

// Drives an Animator through a Scene in steps of 0.125 s and checks which state it is in, how far
// that state has played and how much of a cross-fade is done. Types are registered first, then
// states and parameters are put on the component, and runPendingStarts() enters the starting
// state; after that, time moves by scene.step(). Calls such as crossFade() take effect at once,
// while weights and normalized times move with the steps. The last test fills the component from
// JSON instead, by the path check, read, wake and start.
ComponentTypes animTypes() {
    ComponentTypes types;
    registerAnimTypes(types);
    return types;
}

// Steps of 0.125 s add up exactly, so fade ends fall on known frames.
constexpr double kStep = 0.125;

// Sets up one animator whose three states differ in length, 1 s, 2 s and 0.5 s, so a fade given as
// a fraction lasts differently for each target. Win is the one that does not loop. The animator
// has already entered Idle when a test body begins.
class AnimatorTest : public testing::Test {
protected:
    AnimatorTest() : types(animTypes()), scene(types) {
        anim = &scene.createObject("passenger").addComponent<Animator>();
        anim->addState("Idle", 1.0f);
        anim->addState("walk", 2.0f);
        anim->addState("Win", 0.5f, false);
        // Names listed here are declared once the starts have run, reading false and 0 until
        // written.
        anim->bools = {"Run"};
        anim->floats = {"bendSit"};
        scene.runPendingStarts();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) scene.step(kStep);
    }
    // Declared before the scene because members are built in declaration order and the scene's
    // constructor takes it.
    ComponentTypes types;
    Scene scene;
    Animator* anim = nullptr;
};

TEST_F(AnimatorTest, StartsInTheFirstStateAndAdvancesInGameTime) {
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_FALSE(anim->isFading());
    frames(2);
    EXPECT_DOUBLE_EQ(anim->normalizedTime(), 0.25);
    scene.time().setTimeScale(0.5);
    frames(2);
    // At half speed two frames give 2 x 0.0625 s, so 0.25 grows to 0.375; the 20 frames below add
    // 1.25 at the same speed.
    EXPECT_DOUBLE_EQ(anim->normalizedTime(), 0.375);
    frames(20);  // looping states keep counting play-throughs
    EXPECT_DOUBLE_EQ(anim->normalizedTime(), 1.625);
}

TEST_F(AnimatorTest, CrossFadeWeightsRiseOverAFractionOfTheTargetsLength) {
    frames(2);
    anim->crossFade("walk", 0.25f);  // 0.25 x 2 s = 0.5 s, four frames
    EXPECT_EQ(anim->currentState(), "walk");
    EXPECT_EQ(anim->previousState(), "Idle");
    EXPECT_FLOAT_EQ(anim->fadeWeight(), 0.0f);

    // A frame is 0.125 s of a 0.5 s fade, so the weight grows by 0.25. The fourth frame is checked
    // apart, since the fade ends on it.
    const float expectedWeights[] = {0.25f, 0.5f, 0.75f};
    for (float weight : expectedWeights) {
        frames(1);
        SCOPED_TRACE(weight);
        EXPECT_TRUE(anim->isFading());
        EXPECT_FLOAT_EQ(anim->fadeWeight(), weight);
    }
    // The faded-from state keeps playing during the fade.
    EXPECT_DOUBLE_EQ(anim->previousNormalizedTime(), 0.625);
    frames(1);
    EXPECT_FALSE(anim->isFading());
    EXPECT_EQ(anim->previousState(), "");
    EXPECT_FLOAT_EQ(anim->fadeWeight(), 1.0f);
    EXPECT_DOUBLE_EQ(anim->normalizedTime(), 0.25);  // 0.5 s into a 2 s state
}

TEST_F(AnimatorTest, FadingToTheCurrentStateRestartsIt) {
    frames(3);
    // The old play-through becomes the previous state under the same name and keeps its 0.375 (3 x
    // 0.125 s of 1 s), while the new one begins at 0. The fade lasts 0.5 x 1 s, which is the four
    // frames run below.
    anim->crossFade("Idle", 0.5f);
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_DOUBLE_EQ(anim->normalizedTime(), 0.0);
    EXPECT_EQ(anim->previousState(), "Idle");
    EXPECT_DOUBLE_EQ(anim->previousNormalizedTime(), 0.375);
    frames(4);
    EXPECT_FALSE(anim->isFading());
    EXPECT_DOUBLE_EQ(anim->normalizedTime(), 0.5);
}

TEST_F(AnimatorTest, ZeroTransitionAndPlaySwitchAtOnce) {
    frames(1);
    anim->crossFade("Win", 0.0f);
    EXPECT_EQ(anim->currentState(), "Win");
    EXPECT_FALSE(anim->isFading());
    EXPECT_DOUBLE_EQ(anim->normalizedTime(), 0.0);
    frames(1);
    anim->play("walk");
    EXPECT_EQ(anim->currentState(), "walk");
    EXPECT_FALSE(anim->isFading());
}

TEST_F(AnimatorTest, NewFadeEarlyInAFadeKeepsTheOlderSourceFadingOut) {
    anim->crossFade("walk", 0.5f);  // 1 s, eight frames
    frames(1);                      // walk at 1/8
    // Walk is only 1/8 in, so it is dropped, and Idle, still the heavier of the two, stays as the
    // source that Win fades in over.
    anim->crossFade("Win", 1.0f);
    EXPECT_EQ(anim->previousState(), "Idle");
    frames(4);                      // Win's fade of 0.5 s is over
    anim->crossFade("walk", 1.0f);  // Win fully in: it fades out
    EXPECT_EQ(anim->previousState(), "Win");
}

TEST_F(AnimatorTest, ParametersReadBackAndUndeclaredOnesAppearOnFirstWrite) {
    EXPECT_TRUE(anim->hasBool("Run"));
    EXPECT_FALSE(anim->getBool("Run"));
    EXPECT_TRUE(anim->hasFloat("bendSit"));
    EXPECT_EQ(anim->getFloat("bendSit"), 0.0f);

    anim->setBool("Run", true);
    anim->setFloat("bendSit", -0.4f);
    EXPECT_TRUE(anim->getBool("Run"));
    EXPECT_EQ(anim->getFloat("bendSit"), -0.4f);

    EXPECT_FALSE(anim->hasFloat("SitFloat"));
    EXPECT_EQ(anim->getFloat("SitFloat"), 0.0f);
    anim->setFloat("SitFloat", 1.0f);
    EXPECT_EQ(anim->getFloat("SitFloat"), 1.0f);
    EXPECT_FALSE(anim->getBool("run"));  // names are case-sensitive
    EXPECT_FALSE(anim->hasBool("SitFloat"));  // bools and floats are apart
}

TEST_F(AnimatorTest, DisabledControllerIgnoresWritesAndStandsStill) {
    anim->setFloat("bendSit", 0.2f);
    frames(2);
    anim->setEnabled(false);
    anim->setBool("Run", true);
    anim->setFloat("bendSit", 0.9f);
    anim->setFloat("angryFloat", 3.0f);
    anim->crossFade("walk", 0.1f);
    anim->play("Win");
    // An unknown state is not even counted while disabled: unknownStateCount() stays 0 below.
    anim->crossFade("nowhere", 0.1f);
    frames(4);

    EXPECT_FALSE(anim->getBool("Run"));
    EXPECT_EQ(anim->getFloat("bendSit"), 0.2f);
    EXPECT_FALSE(anim->hasFloat("angryFloat"));
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_DOUBLE_EQ(anim->normalizedTime(), 0.25);
    EXPECT_EQ(anim->unknownStateCount(), 0);

    anim->setEnabled(true);
    frames(2);
    // The time spent disabled is not caught up: 0.25 from before plus two frames gives 0.5.
    EXPECT_DOUBLE_EQ(anim->normalizedTime(), 0.5);
    anim->crossFade("walk", 0.1f);
    EXPECT_EQ(anim->currentState(), "walk");
}

TEST_F(AnimatorTest, UnknownStateOrLayerChangesNothingAndIsRecorded) {
    frames(1);
    struct Case {
        const char* state;
        int layer;
    };
    // A name never added, a name in the wrong case, and a known state on layer 1: the layer alone
    // is enough to refuse the call, and the state's name is recorded then too.
    const Case cases[] = {{"Angry", 0}, {"idle", 0}, {"walk", 1}};
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        anim->crossFade(c.state, 0.1f, c.layer);
        EXPECT_EQ(anim->currentState(), "Idle");
        EXPECT_FALSE(anim->isFading());
        EXPECT_EQ(anim->lastUnknownState(), c.state);
        EXPECT_EQ(anim->unknownStateCount(), ++count);
    }
    EXPECT_DOUBLE_EQ(anim->normalizedTime(), 0.125);
}

TEST(AnimatorEntry, DefaultStateIsEnteredAtStartAndAnUnknownOneFallsBackToTheFirst) {
    ComponentTypes types = animTypes();
    Scene scene(types);
    auto& named = scene.createObject("gauge").addComponent<Animator>();
    named.addState("Idle", 1.0f);
    named.addState("lowFuel", 1.0f);
    named.defaultState = "lowFuel";
    auto& wrong = scene.createObject("other").addComponent<Animator>();
    wrong.addState("Idle", 1.0f);
    wrong.defaultState = "Missing";
    auto& empty = scene.createObject("empty").addComponent<Animator>();
    // Default states are looked up here, so defaultState must be set by now. A miss is recorded
    // like a failed crossFade() and the first state is entered.
    scene.runPendingStarts();

    EXPECT_EQ(named.currentState(), "lowFuel");
    EXPECT_EQ(wrong.currentState(), "Idle");
    EXPECT_EQ(wrong.lastUnknownState(), "Missing");
    EXPECT_EQ(empty.currentState(), "");
    scene.step(0.1);  // a controller without states just stands
    EXPECT_DOUBLE_EQ(empty.normalizedTime(), 0.0);
}

TEST(AnimatorEntry, ZeroLengthStateCountsAsFinishedAndFadesToItAreInstant) {
    ComponentTypes types = animTypes();
    Scene scene(types);
    auto& anim = scene.createObject("a").addComponent<Animator>();
    anim.addState("Idle", 1.0f);
    anim.addState("Pop", 0.0f, false);
    scene.runPendingStarts();
    // The fade would last 0.5 x 0 s, so it is over at once. Normalized time reads 1, where
    // dividing by the length would have no usable result.
    anim.crossFade("Pop", 0.5f);
    EXPECT_EQ(anim.currentState(), "Pop");
    EXPECT_FALSE(anim.isFading());
    EXPECT_DOUBLE_EQ(anim.normalizedTime(), 1.0);
}

// ---- Scene fields

class NoReferences final : public FieldReader {
public:
    GameObject* object(std::string_view) const override { return nullptr; }
    GameObject* templateRoot(std::string_view) const override { return nullptr; }
};

TEST(AnimatorTypes, SceneFieldsFillStatesAndDeclareParameters) {
    ComponentTypes types = animTypes();
    const ComponentType* type = types.find("Animator");
    ASSERT_NE(type, nullptr);
    const Json fields = Json::parse(R"({
        "states": [{"name": "Idle", "length": 1.5}, {"name": "Win", "length": 0.5, "loop": false}],
        "defaultState": "Win", "bools": ["Run"], "floats": ["bendSit", "SitFloat"] })");

    // Collects the check's messages and denies knowing objects, components or templates; the
    // Animator's fields must pass without them.
    struct Probe : FieldChecker {
        void error(const std::string& message) override { errors.push_back(message); }
        bool hasObject(std::string_view) const override { return false; }
        bool hasComponent(std::string_view, const std::type_index&, std::string_view) const override { return false; }
        bool hasTemplate(std::string_view) const override { return false; }
        const ComponentTypes& types() const override { return *registry; }
        const ComponentTypes* registry = nullptr;
        std::vector<std::string> errors;
    } checker;
    // types() dereferences this pointer, so it is set before the first check.
    checker.registry = &types;
    for (const auto& [name, value] : fields.items()) {
        ASSERT_NE(type->field(name), nullptr) << name;
        type->field(name)->check(value, checker);
    }
    EXPECT_TRUE(checker.errors.empty());

    Scene scene(types);
    GameObject& object = scene.createObject("passenger");
    auto shared = type->create();
    // Attached without waking, so the fields are filled before the component wakes and starts; the
    // starting state depends on defaultState having been read.
    Component& component =
        scene.attachComponent(object, shared, type, /*wake=*/false);
    for (const auto& [name, value] : fields.items()) type->field(name)->read(type->self(component), value, NoReferences());
    Component* const woken[] = {&component};
    scene.wake(woken);
    scene.runPendingStarts();

    auto& anim = static_cast<Animator&>(component);
    ASSERT_EQ(anim.states.size(), 2u);
    EXPECT_FLOAT_EQ(anim.states[0].length, 1.5f);
    EXPECT_TRUE(anim.states[0].loop);
    EXPECT_FALSE(anim.states[1].loop);
    // Win is second in the list, so it can be current only through defaultState.
    EXPECT_EQ(anim.currentState(), "Win");
    EXPECT_TRUE(anim.hasBool("Run"));
    EXPECT_TRUE(anim.hasFloat("SitFloat"));

    // A state record with a wrong type is caught by the check.
    Probe bad;
    bad.registry = &types;
    type->field("states")->check(Json::parse(R"([{"name": "Idle", "length": "long"}])"), bad);
    EXPECT_FALSE(bad.errors.empty());
}

}  // namespace
}  // namespace railhop
