// Copies placed along a track: one per distance, at the track's point plus the side and
// height offsets, facing along it; the same objects as instances placed by hand, under ids
// a scene can name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/types.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_curve.h"
#include "test_components.h"

namespace railhop::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Loads small JSON scenes in which an instance carries a "place" block, and checks the resulting
// copies. The expected result comes from an equal scene written by hand, or from evaluating the
// loaded spline directly. The fixture adds Spline to the registry and writes the "coin" template
// that the placements copy. A table of malformed blocks then runs through a parameterised fixture,
// where a load has to fail with a given message and leave the scene empty.
class PlacementTest : public SceneFilesTest {
protected:
    // The base constructor has already built a scene and a journal before Spline is registered, so
    // both are built again here. The journal pointer has to be set again too, because the earlier
    // journal was handed to the scene that is replaced.
    PlacementTest() {
        types.add<Spline>("Spline");
        scene = std::make_unique<Scene>(types);
        journal = &scene->addService(std::make_unique<Journal>());
        // The coin's Probe points at the coin's own child, so a copy whose inner references led to
        // another copy would show up in the dumps.
        write("templates/coin.json", R"({"name": "coin", "objects": [
            {"id": "c", "name": "Coin", "components": [{"type": "Probe", "target": "@shine"}]},
            {"id": "shine", "parent": "@c"}]})");
    }
};

// With the track along +Z, right is +X. The copies therefore stand at x = 10 + 1.5 = 11.5 and y =
// 0.5, with z = 20, 30 and 40. The hand-written instances give no rotation, as facing +Z is the
// unrotated pose.
TEST_F(PlacementTest, CopiesAreTheSameAsInstancesPlacedByHand) {
    // A straight track 100 long along +Z, its object moved: copies land beside it, facing +Z.
    const char* placed = R"({"objects": [
        {"id": "track", "position": [10, 0, 0], "components": [{"type": "Spline", "points": [[0, 0, 0], [0, 0, 100]]}]},
        {"id": "coins", "template": "coin", "scale": [2, 2, 2],
         "place": {"spline": "@track", "from": 20, "to": 40, "every": 10, "side": 1.5, "height": 0.5}},
        {"id": "last", "components": [{"type": "Probe", "target": "@coins#2", "anchor": "@coins#2/shine"}]}]})";
    const char* byHand = R"({"objects": [
        {"id": "track", "position": [10, 0, 0], "components": [{"type": "Spline", "points": [[0, 0, 0], [0, 0, 100]]}]},
        {"id": "c0", "template": "coin", "scale": [2, 2, 2], "position": [11.5, 0.5, 20]},
        {"id": "c1", "template": "coin", "scale": [2, 2, 2], "position": [11.5, 0.5, 30]},
        {"id": "c2", "template": "coin", "scale": [2, 2, 2], "position": [11.5, 0.5, 40]},
        {"id": "last", "components": [{"type": "Probe", "target": "@c2", "anchor": "@c2/shine"}]}]})";
    const LoadedScene loaded = load(write("scenes/placed.json", placed));
    // The second scene shares the registry but has no Journal; note() skips writing when the
    // service is not found.
    Scene handScene(types);
    loadSceneFile(handScene, write("scenes/hand.json", byHand), templatesDir());
    // The ids differ between the two files, but dumpTree writes a reference as a place in the
    // tree. The track is root #0 and the copies are #1 to #3, so the last Probe's target reads
    // "#3" in both. Comparing indented text makes a mismatch print as a line diff.
    EXPECT_EQ(dumpTree(*scene).dump(1), dumpTree(handScene).dump(1));
    // Numbering starts at 0 and "to" is inclusive: 20, 30 and 40 give #0 to #2, so #3 must be
    // missing.
    EXPECT_EQ(loaded.objects.count("coins#0"), 1u);
    EXPECT_EQ(loaded.objects.count("coins#3"), 0u);
    EXPECT_EQ(loaded.objects.count("coins"), 0u) << "the placement itself is no object";
}

// The track is bent and its object is rotated, so an offset applied along world axes or in the
// wrong space would miss. The lamps are children of the track and the trees are not; both must
// follow the same world-space rule.
TEST_F(PlacementTest, CopiesFaceAlongACurvedTrackAndKeepTheirSide) {
    const LoadedScene loaded = load(write("scenes/curve.json", R"({"objects": [
        {"id": "track", "rotation": [0, 30, 0], "components": [
            {"type": "Spline", "points": [[0, 0, 0], [0, 0, 20], [20, 0, 40], [40, 0, 40]]}]},
        {"id": "lamps", "template": "coin", "parent": "@track",
         "place": {"spline": "@track:Spline", "at": [5, 30, 55], "side": -3, "height": 2, "turn": 90}},
        {"id": "trees", "template": "coin", "place": {"spline": "@track", "at": [30], "side": 4}}]})"));
    Spline& track = *loaded.objects.at("track")->getComponent<Spline>();
    const double length = track.length();
    const double distances[] = {5, 30, 55};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const GameObject& lamp = *loaded.objects.at("lamps#" + std::to_string(k));
        // evaluate() is given a fraction of the track, so the distance is divided by the length
        // first.
        const SplineSample s = track.evaluate(distances[k] / length);
        // Up cross forward gives right: +Y cross +Z is +X. Swapping the operands would flip the
        // side on which a positive "side" lands.
        const Vec3 right = glm::normalize(glm::cross(s.up, s.forward));
        // A "side" of -3 means three units to the left, hence the minus sign before right.
        const Vec3 expected = s.position - right * 3.0f + s.up * 2.0f;
        EXPECT_NEAR(glm::distance(lamp.transform().position(), expected), 0.0f, 1e-3f);
        // Turned a quarter to the right of the track: its forward is the track's right.
        EXPECT_NEAR(glm::dot(lamp.transform().rotation() * kForward, right), 1.0f, 1e-4f);
        EXPECT_EQ(lamp.transform().parent(), &track.gameObject().transform());
    }
    // Not parented to the track: the world pose is the same rule.
    const SplineSample s = track.evaluate(30 / length);
    const Vec3 right = glm::normalize(glm::cross(s.up, s.forward));
    const GameObject& tree = *loaded.objects.at("trees#0");
    EXPECT_NEAR(glm::distance(tree.transform().position(), s.position + right * 4.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(tree.transform().rotation() * kForward, s.forward), 1.0f, 1e-4f);
}

TEST_F(PlacementTest, ATemplatePlacesAlongTheScenesTrack) {
    write("templates/fence.json", R"({"name": "fence", "objects": [
        {"id": "row", "name": "Fence"},
        {"id": "posts", "template": "coin", "parent": "@row", "place": {"spline": "@track", "at": [0, 50]}}]})");
    // The template names a track that it does not contain. Validating the templates folder alone
    // must accept this, since the id is looked up in the scene that uses the template.
    EXPECT_THAT(validateFiles(types, {templatesDir()}, templatesDir()), IsEmpty());
    const LoadedScene loaded = load(write("scenes/fenced.json", R"({"objects": [
        {"id": "track", "components": [{"type": "Spline", "points": [[0, 0, 0], [0, 0, 100]]}]},
        {"id": "fence1", "template": "fence"}]})"));
    // The id is built from the instance, the placement inside it and the copy's index. Index 1 is
    // the second entry of "at", distance 50, which lies at z = 50 on this track.
    EXPECT_NEAR(loaded.objects.at("fence1/posts#1")->transform().position().z, 50.0f, 1e-4f);
}

struct PlacementBrokenCase {
    // Used as the test name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* label;
    const char* place;  // the "place" object of an instance of "coin"
    // A part of one reported error, not the whole message.
    const char* expected;
};

class PlacementBrokenTest : public PlacementTest, public ::testing::WithParamInterface<PlacementBrokenCase> {};

TEST_P(PlacementBrokenTest, ReportsTheProblemAndCreatesNothing) {
    const PlacementBrokenCase& c = GetParam();
    // The "place" text is pasted in as raw JSON, so a row must hold a complete object. "bare" has
    // no components and serves the row that refers to something other than a track.
    const std::string text = std::string(R"({"objects": [
        {"id": "track", "components": [{"type": "Spline", "points": [[0, 0, 0], [0, 0, 100]]}]},
        {"id": "bare"},
        {"id": "coins", "template": "coin", "place": )") + c.place + "}]}";
    const std::vector<std::string> errors = loadErrors(write("scenes/broken.json", text));
    bool found = false;
    // One matching error is enough; the load may report others beside it.
    for (const std::string& e : errors) found = found || e.find(c.expected) != std::string::npos;
    EXPECT_TRUE(found) << "expected \"" << c.expected << "\" among:\n" << ::testing::PrintToString(errors);
    // The track and "bare" are valid by themselves, yet they must not appear either: a failed load
    // creates no objects at all.
    EXPECT_THAT(scene->rootObjects(), IsEmpty());
}

// The track is 100 long, so 120 runs past its end; that expected text stops at the bracket to
// leave out the printed length. In the row with too many copies, a step of 0.001 over 100 units
// would give about 100,000 of them.
const PlacementBrokenCase kPlacementBroken[] = {
    {"NoSuchTrack", R"({"spline": "@rails", "at": [1]})", "object \"coins\" (coins): place: \"spline\": no object with id \"rails\""},
    {"NotATrack", R"({"spline": "@bare", "at": [1]})", "place: \"spline\": object \"bare\" has no Spline component"},
    {"BeyondTheEnd", R"({"spline": "@track", "from": 0, "to": 120, "every": 10})",
     "place: distance 120.0 is beyond the end of the track \"track\" ("},
    {"BothWays", R"({"spline": "@track", "at": [1], "every": 2})", "give either \"at\" or \"from\", \"to\" and \"every\""},
    {"NoDistances", R"({"spline": "@track"})", "needs \"at\": [d, ...], or \"from\", \"to\" and \"every\""},
    {"StepOfZero", R"({"spline": "@track", "from": 0, "to": 10, "every": 0})", "needs 0 <= from <= to and every > 0"},
    {"TooMany", R"({"spline": "@track", "from": 0, "to": 100, "every": 0.001})", "would place more than 10000 copies"},
    {"NegativeDistance", R"({"spline": "@track", "at": [-1]})", "\"at\" must hold distances of 0 or more"},
    {"UnknownKey", R"({"spline": "@track", "at": [1], "offset": 2})", "place: unknown key \"offset\""},
};

INSTANTIATE_TEST_SUITE_P(Files, PlacementBrokenTest, ::testing::ValuesIn(kPlacementBroken),
                         [](const ::testing::TestParamInfo<PlacementBrokenCase>& p) { return std::string(p.param.label); });

TEST_F(PlacementTest, APlacedInstanceTakesNoPositionOrRotation) {
    const auto errors = loadErrors(write("scenes/posed.json", R"({"objects": [
        {"id": "track", "components": [{"type": "Spline", "points": [[0, 0, 0], [0, 0, 100]]}]},
        {"id": "coins", "template": "coin", "position": [0, 1, 0], "place": {"spline": "@track", "at": [1]}}]})"));
    // Stops the test here if the list is empty, because the next line reads its first element.
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors[0], HasSubstr("a placed instance takes its position and rotation from the track"));
}

}  // namespace
}  // namespace railhop::test
