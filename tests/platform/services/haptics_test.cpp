// Haptic plays reach the trace and the device sink; the outline can be added at run time.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/log/log.h"
#include "platform/services/haptics.h"
#include "platform/services/outline.h"
#include "platform/services/screen_wake.h"
#include "platform/services/services_types.h"

namespace railhop::testing {
namespace {

// The trace and the device sink are checked separately. Three plays are traced, but only the last
// two reach the device, since the first comes before setSink.
TEST(Haptics, EveryPlayIsTracedByNameAndHandedToTheSink) {
    ComponentTypes types;
    Scene scene(types);
    auto sink = std::make_shared<TraceMemorySink>();
    // Attached before the first play, so the play made with no device is captured as well.
    scene.trace().addSink(sink);
    Haptics& haptics = scene.addService(std::make_unique<Haptics>(scene.trace()));

    haptics.play(HapticPreset::Medium);  // no device attached: still recorded
    std::vector<HapticPreset> played;
    // Attaching a device does not replay what came before it: played ends with Heavy and Success,
    // without Medium.
    haptics.setSink([&](HapticPreset p) { played.push_back(p); });
    // One step moves the frame count from 0 to 1, which is how the events below tell the first
    // play from the later two.
    scene.step(1.0 / 60);
    haptics.play(HapticPreset::Heavy);
    haptics.play(HapticPreset::Success);

    const auto events = sink->ofKind("haptic");
    // An assertion rather than an expectation, because the lines below index the first three
    // events.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].fields, (nlohmann::json{{"preset", "medium"}}));
    EXPECT_EQ(events[0].frame, 0u);
    EXPECT_EQ(events[1].fields, (nlohmann::json{{"preset", "heavy"}}));
    EXPECT_EQ(events[1].frame, 1u);
    EXPECT_EQ(events[2].fields, (nlohmann::json{{"preset", "success"}}));
    EXPECT_EQ(played, (std::vector<HapticPreset>{HapticPreset::Heavy, HapticPreset::Success}));
}

TEST(Haptics, EveryPresetVibratesAndFirmerOnesLonger) {
    // Sums only the vibrating parts. Even indices are on-times and odd ones pauses, so a pattern
    // {a, b, c} counts as a + c.
    auto onTime = [](HapticPreset p) {
        int total = 0;
        const auto pattern = vibrationPattern(p);
        for (std::size_t i = 0; i < pattern.size(); i += 2) total += pattern[i];
        return total;
    };
    // The presets are listed by hand, here and in the round-trip test, so a new preset is covered
    // only once it is added to both lists.
    for (HapticPreset p : {HapticPreset::Selection, HapticPreset::Success, HapticPreset::Warning,
                           HapticPreset::Failure, HapticPreset::Light, HapticPreset::Medium, HapticPreset::Heavy}) {
        const auto pattern = vibrationPattern(p);
        // On, off, on, ...: a pattern ending in a pause would only delay the next play.
        ASSERT_EQ(pattern.size() % 2, 1u) << hapticPresetName(p);
        for (int ms : pattern) EXPECT_GT(ms, 0) << hapticPresetName(p);
    }
    EXPECT_LT(onTime(HapticPreset::Selection), onTime(HapticPreset::Light));
    EXPECT_LT(onTime(HapticPreset::Light), onTime(HapticPreset::Medium));
    EXPECT_LT(onTime(HapticPreset::Medium), onTime(HapticPreset::Heavy));
    // With pulses at the even indices, n entries hold (n + 1) / 2 taps: 3 entries give two, 5 give
    // three.
    EXPECT_EQ(vibrationPattern(HapticPreset::Success).size(), 3u) << "two taps";
    EXPECT_EQ(vibrationPattern(HapticPreset::Failure).size(), 5u) << "three taps";
}

// Holding needs two things at once: the request is set and the scene is not paused. The test
// switches each off in turn.
TEST(ScreenWake, HeldWhileWantedAndTheApplicationRuns) {
    ComponentTypes types;
    Scene scene(types);
    ScreenWake& wake = scene.addService(std::make_unique<ScreenWake>());
    EXPECT_FALSE(wake.shouldHold()) << "nothing is held until the game asks";
    wake.setWanted(true);
    EXPECT_TRUE(wake.shouldHold());
    // Pausing suspends the hold but keeps the request, so unpausing restores it without another
    // setWanted call.
    scene.setPaused(true);
    EXPECT_FALSE(wake.shouldHold()) << "a paused application lets the screen dim";
    EXPECT_TRUE(wake.wanted());
    scene.setPaused(false);
    EXPECT_TRUE(wake.shouldHold());
    wake.setWanted(false);
    EXPECT_FALSE(wake.shouldHold());
}

TEST(Haptics, PresetNamesRoundTripAndUnknownNamesAreRefused) {
    for (HapticPreset p : {HapticPreset::Selection, HapticPreset::Success, HapticPreset::Warning,
                           HapticPreset::Failure, HapticPreset::Light, HapticPreset::Medium, HapticPreset::Heavy}) {
        // Starts as Selection, so for the other six presets the comparison shows that the lookup
        // wrote its result.
        HapticPreset back = HapticPreset::Selection;
        ASSERT_TRUE(hapticPresetFromName(hapticPresetName(p), back)) << hapticPresetName(p);
        EXPECT_EQ(back, p);
    }
    // Names match by exact case: "medium" is known, "Medium" is not. A failed lookup leaves the
    // caller's value alone, so a default set beforehand survives.
    HapticPreset out = HapticPreset::Light;
    EXPECT_FALSE(hapticPresetFromName("Medium", out));
    EXPECT_EQ(out, HapticPreset::Light);
}

// Scene files name presets; a wrong name is an error of the file, with the list of good ones.
TEST(Haptics, SceneFieldsTakePresetNames) {
    // Collects messages instead of stopping at the first. The lookups can all answer no, because a
    // preset name refers to no object, component or template.
    struct Checker : FieldChecker {
        std::vector<std::string> errors;
        void error(const std::string& message) override { errors.push_back(message); }
        bool hasObject(std::string_view) const override { return false; }
        bool hasComponent(std::string_view, const std::type_index&, std::string_view) const override { return false; }
        bool hasTemplate(std::string_view) const override { return false; }
        const ComponentTypes& types() const override { return registry; }
        ComponentTypes registry;
    } checker;
    struct NoRefs : FieldReader {
        GameObject* object(std::string_view) const override { return nullptr; }
        GameObject* templateRoot(std::string_view) const override { return nullptr; }
    } reader;

    // A good name adds no message, so the count of two further down comes from the bad values
    // alone.
    FieldCodec<HapticPreset>::check("heavy", checker);
    EXPECT_TRUE(checker.errors.empty());
    HapticPreset p = HapticPreset::Light;
    FieldCodec<HapticPreset>::read("heavy", p, reader);
    EXPECT_EQ(p, HapticPreset::Heavy);
    EXPECT_EQ(FieldCodec<HapticPreset>::write(HapticPreset::Success), Json("success"));

    // One unknown name and one value of the wrong type: each must add exactly one error.
    FieldCodec<HapticPreset>::check("loud", checker);
    FieldCodec<HapticPreset>::check(2, checker);
    ASSERT_EQ(checker.errors.size(), 2u);
    EXPECT_EQ(checker.errors[0],
              "expected one of selection, success, warning, failure, light, medium or heavy, got \"loud\"");
}

// The component is added from code with no scene data read, so width and mode are the values it
// starts with by itself.
TEST(Outline, IsAddedAtRunTimeWithItsDefaults) {
    ComponentTypes types;
    registerServiceTypes(types);
    Scene scene(types);
    GameObject& track = scene.createObject("track");
    Outline& o = track.addComponent<Outline>();
    EXPECT_EQ(o.typeName(), "Outline");
    EXPECT_FLOAT_EQ(o.width, 2.0f);
    EXPECT_EQ(o.mode, OutlineMode::VisibleOnly);
    // Compared by address: the lookup must return the very instance that addComponent created.
    EXPECT_EQ(track.getComponent<Outline>(), &o);
}

}  // namespace
}  // namespace railhop::testing
