// Tracers, positioners and followers: placement, clip ranges, moves, junction nodes and the
// order of events.
#include "platform/core/types.h"
#include "platform/spline/spline_follower.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "spline_world.h"

namespace railhop::testing {
namespace {

using Lines = std::vector<std::string>;
constexpr auto F = TravelDirection::Forward;
constexpr auto B = TravelDirection::Backward;
// Sixty steps of this length make one second of game time, so a speed in units per second is also
// the distance covered in 60 steps.
constexpr double kFrame = 1.0 / 60.0;

// Stands in where a field read needs a reader but the value, a plain number, names no object.
struct NullReader : FieldReader {
    GameObject* object(std::string_view) const override { return nullptr; }
    GameObject* templateRoot(std::string_view) const override { return nullptr; }
};

using Follower = SplineWorld;

// The nodes sit at 0, 10, 20 and 30 units. A move reports nodes after its start, up to and
// including its finish, in travel order. From 5, a move of 20 finishes at 25 and passes A and B;
// from 10, a move of 5 does not report A, where it started.
TEST_F(Follower, NodesPassedOnAnOpenTrack) {
    Spline& track = straight();
    makeNode("S", track, 0);
    makeNode("A", track, 1);
    makeNode("B", track, 2);
    makeNode("E", track, 3);
    SplineFollower& f = makeFollower(track);
    EventLog log(f);
    const double L = track.length();
    struct Case {
        const char* name;
        double startUnits;
        double distance;
        TravelDirection direction;
        Lines expected;
    };
    // Expected lines are in the order raised: motion first, then the nodes of the whole move in
    // one event, then the end or beginning. A move that starts at the end it is heading for raises
    // motion alone.
    const Case cases[] = {
        {"none crossed", 2, 5, F, {"motion"}},
        {"ends on a node", 5, 5, F, {"motion", "nodes A@1"}},
        {"starts on a node", 10, 5, F, {"motion"}},
        {"two in one move", 5, 20, F, {"motion", "nodes A@1 B@2"}},
        {"node at the open end fires on arrival", 25, 10, F, {"motion", "nodes E@3", "end 1"}},
        {"standing at the end raises nothing more", 30, 5, F, {"motion"}},
        {"backward ends on a node", 25, 5, B, {"motion", "nodes B@2"}},
        {"backward, two in travel order", 25, 20, B, {"motion", "nodes B@2 A@1"}},
        {"backward starts on a node", 20, 5, B, {"motion"}},
        {"backward to the start", 5, 10, B, {"motion", "nodes S@0", "begin 0"}},
        {"zero move", 15, 0, F, {"motion"}},
    };
    for (const Case& c : cases) {
        f.setDirection(c.direction);
        f.setPercent(c.startUnits / L);
        // Taking the log also empties it, so the check after the move sees only what the move
        // itself raised.
        EXPECT_EQ(log.take(), Lines{}) << c.name << ": setPercent raises nothing";
        f.move(c.distance);
        EXPECT_EQ(log.take(), c.expected) << c.name;
    }
}

// On a closed track percent 0 and percent 1 are the same place. A move carries on across it, and
// the node at point 0 must fire once per crossing, not once for each of the two percents.
TEST_F(Follower, NodesPassedOnAClosedTrackAcrossTheSeam) {
    Spline& track = loop();
    makeNode("P0", track, 0);
    makeNode("P2", track, 2);
    SplineFollower& f = makeFollower(track);
    EventLog log(f);
    const double L = track.length();
    ASSERT_NEAR(track.getPointPercent(2), 0.5, 1e-9);
    struct Case {
        const char* name;
        double start;
        double lengths;  // distance as a share of the track length
        TravelDirection direction;
        Lines expected;
        double finalPercent;
    };
    // "More than a lap" starts at 0.25 and runs 1.5 lengths to 1.75: it passes P2 at 0.5, P0 at
    // 1.0 and P2 again at 1.5, then rests at 0.75. Landing exactly on the seam is reported as the
    // start of the next lap: 0.0 going forward, 1.0 going backward.
    const Case cases[] = {
        {"across the seam", 0.875, 0.25, F, {"motion", "nodes P0@0", "end 1"}, 0.125},
        {"across the seam backward", 0.125, 0.25, B, {"motion", "nodes P0@0", "begin 0"}, 0.875},
        {"seam, then the next node", 0.875, 0.625, F, {"motion", "nodes P0@0 P2@2", "end 1"}, 0.5},
        {"starting on the seam", 0.0, 0.125, F, {"motion"}, 0.125},
        {"starting on the seam backward", 0.0, 0.125, B, {"motion"}, 0.875},
        {"landing exactly on the seam", 0.875, 0.125, F, {"motion", "nodes P0@0", "end 1"}, 0.0},
        {"backward through a node onto the seam", 0.625, 0.625, B, {"motion", "nodes P2@2 P0@0", "begin 0"}, 1.0},
        {"more than a lap", 0.25, 1.5, F, {"motion", "nodes P2@2 P0@0 P2@2", "end 1"}, 0.75},
    };
    for (const Case& c : cases) {
        f.setDirection(c.direction);
        f.setPercent(c.start);
        f.move(c.lengths * L);
        EXPECT_EQ(log.take(), c.expected) << c.name;
        EXPECT_NEAR(f.percent(), c.finalPercent, 1e-12) << c.name;
    }
}

// Points 0 and 4 share one position but carry different nodes. Forward, the lap ends at point 4
// before the next begins at point 0, so "last" comes before "first"; backward, the order turns
// round.
TEST_F(Follower, ASeamPointRepeatingTheFirstFiresBothInTravelOrder) {
    Spline& track = makeSpline("ring", {{0, 0, 0}, {10, 0, 10}, {0, 0, 20}, {-10, 0, 10}, {0, 0, 0}}, true);
    makeNode("first", track, 0);
    makeNode("last", track, 4);
    SplineFollower& f = makeFollower(track, 0.875);
    EventLog log(f);
    f.move(0.25 * track.length());
    EXPECT_EQ(log.take(), (Lines{"motion", "nodes last@4 first@0", "end 1"}));
    f.setDirection(B);
    f.move(0.25 * track.length());
    EXPECT_EQ(log.take(), (Lines{"motion", "nodes first@0 last@4", "begin 0"}));
}

// Handlers see the finished move, not the moment of passing. The start is 0.2 * 30 = 6 and the
// move ends at 12, so the node handler also reads 12 although A lies at 10.
TEST_F(Follower, ObjectIsPlacedBeforeMotionAppliedAndNodePassed) {
    Spline& track = straight();
    makeNode("A", track, 1);
    SplineFollower& f = makeFollower(track, 0.2);
    std::vector<float> seenZ;
    f.motionApplied.add([&] { seenZ.push_back(f.transform().position().z); });
    f.nodePassed.add([&](const std::vector<PassedNode>&) { seenZ.push_back(f.transform().position().z); });
    f.move(6.0);
    ASSERT_EQ(seenZ.size(), 2u);
    EXPECT_NEAR(seenZ[0], 12.0f, 1e-3f);
    EXPECT_NEAR(seenZ[1], 12.0f, 1e-3f);
}

// A jump is not travel: neither the node jumped over nor the end landed on is reported.
TEST_F(Follower, SetPercentPlacesAtOnceAndRaisesNothing) {
    Spline& track = straight();
    makeNode("A", track, 1);
    SplineFollower& f = makeFollower(track);
    EventLog log(f);
    f.setPercent(1.0);  // onto the end, over node A
    EXPECT_EQ(f.percent(), 1.0);
    EXPECT_NEAR(f.transform().position().z, 30.0f, 1e-4f);
    f.setPercent(0.5);
    EXPECT_EQ(f.percent(), 0.5);
    EXPECT_NEAR(f.transform().position().z, 15.0f, 1e-4f);
    EXPECT_EQ(log.take(), Lines{});
}

// The end event comes after the node event, so a node handler may already have sent the follower
// elsewhere. An end that no longer applies must then be dropped. Each case starts at 27 units and
// reaches E, at 30, after 3 of its 10 units.
TEST_F(Follower, HandlerThatMovesTheFollowerSuppressesEndReached) {
    Spline& track = straight();
    Spline& other = makeSpline("other", {{50, 0, 0}, {50, 0, 30}});
    makeNode("E", track, 3);
    struct Case {
        const char* name;
        std::function<void(SplineFollower&)> handler;
        Lines expected;
    };
    // What counts is a real change of place: another spline or a new percent drops the end event,
    // while setting the same spline again or only turning round keeps it.
    const Case cases[] = {
        {"another spline", [&](SplineFollower& f) { f.setSpline(&other); }, {"motion", "nodes E@3"}},
        {"a new percent", [](SplineFollower& f) { f.setPercent(0.5); }, {"motion", "nodes E@3"}},
        {"the spline it already has", [&](SplineFollower& f) { f.setSpline(&track); },
         {"motion", "nodes E@3", "end 1"}},
        {"only its direction", [](SplineFollower& f) { f.setDirection(B); }, {"motion", "nodes E@3", "end 1"}},
    };
    for (const Case& c : cases) {
        // A new follower for each case, since a handler once added would also act in the cases
        // after it.
        SplineFollower& f = makeFollower(track, 0.9);
        EventLog log(f);
        f.nodePassed.add([&](const std::vector<PassedNode>&) { c.handler(f); });
        f.move(10.0);
        EXPECT_EQ(log.take(), c.expected) << c.name;
    }
}

TEST_F(Follower, NodeWhereAHandlerPutItDoesNotFireAgain) {
    // A junction joins point 2 of the main line to point 1 of a branch; the handler switches
    // onto the branch at the junction, as the train's junction switch does.
    Spline& main = straight("main");
    Spline& branch = makeSpline("branch", {{0, 0, 10}, {0, 0, 20}, {8, 0, 30}, {16, 0, 40}});
    // Point 2 of the main line and point 1 of the branch are both at (0, 0, 20), so changing track
    // here causes no visible jump.
    SplineNode& junction = makeNode("J", main, 2);
    junction.addConnection(branch, 1);
    SplineFollower& f = makeFollower(main, 0.5);
    EventLog log(f);
    f.nodePassed.add([&](const std::vector<PassedNode>& passed) {
        // Acts only while still on the main line, so a later node event on the branch would not
        // switch again.
        if (f.spline() != &main) return;
        ASSERT_EQ(passed.front().node, &junction);
        // The order matters: setSpline alone leaves the object where it was, the rebuild takes up
        // the branch, and setPercent then puts the follower at the junction's place on it.
        // clipPercent turns a percent of the whole spline into one of the follower's own range.
        f.setSpline(&branch);
        f.rebuildImmediate();
        f.setPercent(f.clipPercent(branch.getPointPercent(1)));
    });
    f.move(5.0);  // 15 -> 20: onto the junction
    EXPECT_EQ(log.take(), (Lines{"motion", "nodes J@2"}));
    EXPECT_EQ(f.spline(), &branch);
    // The follower now stands on the junction through the handler's setPercent. As with any start
    // on a node, leaving it must not report it again.
    f.move(2.0);
    EXPECT_EQ(log.take(), Lines{"motion"});
    // Compared in units along the branch: exactly 2 past the junction, so the switch neither lost
    // nor added distance.
    EXPECT_NEAR(f.splinePercent() * branch.length(), branch.getPointPercent(1) * branch.length() + 2.0, 1e-9);
}

TEST_F(Follower, FramesMoveByFollowSpeedTimesGameTime) {
    Spline& track = straight();
    SplineFollower& f = makeFollower(track, 0.0, 6.0f);
    EventLog log(f);
    scene.runPendingStarts();
    for (int i = 0; i < 60; ++i) scene.step(kFrame);
    EXPECT_NEAR(f.percent() * track.length(), 6.0, 1e-9);
    EXPECT_EQ(log.take().size(), 60u) << "motion applied once a frame";

    // At half time scale a second of steps adds 3 units instead of 6, taking the total from 6 to
    // 9.
    scene.time().setTimeScale(0.5);
    for (int i = 0; i < 60; ++i) scene.step(kFrame);
    EXPECT_NEAR(f.percent() * track.length(), 9.0, 1e-9);
    scene.time().setTimeScale(1.0);

    f.setFollowSpeed(0.0f);
    scene.step(kFrame);
    // Sixty events from the slowed second, which were not taken yet, plus one from the frame at
    // zero speed.
    EXPECT_EQ(log.take().size(), 61u) << "a standing follower still raises motion applied";

    // The speed is restored first, so only being disabled can explain that the follower stays at
    // 9.
    f.setFollowSpeed(6.0f);
    f.setEnabled(false);
    scene.step(kFrame);
    EXPECT_NEAR(f.percent() * track.length(), 9.0, 1e-9);
    EXPECT_EQ(log.take(), Lines{}) << "a disabled follower neither moves nor raises";
}

// From 27 units at 0.2 units a frame the end is about 15 frames away. The other frames of the 120
// are spent standing there, and none of them may raise the end again.
TEST_F(Follower, StopsAtAnOpenEndOnceAndLeavesWhenTurnedRound) {
    Spline& track = straight();
    SplineFollower& f = makeFollower(track, 0.9, 12.0f);
    int ends = 0, beginnings = 0;
    f.endReached.add([&](double p) {
        EXPECT_EQ(p, 1.0);
        ++ends;
    });
    f.beginningReached.add([&](double p) {
        EXPECT_EQ(p, 0.0);
        ++beginnings;
    });
    scene.runPendingStarts();
    for (int i = 0; i < 120; ++i) scene.step(kFrame);
    EXPECT_EQ(f.percent(), 1.0);
    EXPECT_EQ(ends, 1);
    // Turning round is enough to leave the end. The way back is 30 units, about 150 frames, so 300
    // frames also include a long stand at the beginning.
    f.setDirection(B);
    scene.step(kFrame);
    EXPECT_LT(f.percent(), 1.0);
    for (int i = 0; i < 300; ++i) scene.step(kFrame);
    EXPECT_EQ(f.percent(), 0.0);
    EXPECT_EQ(beginnings, 1);
    EXPECT_EQ(ends, 1);
}

// Facing back turns the object about its up axis: forward changes sign while up stays +Y, so a
// follower going backward is not upside down.
TEST_F(Follower, FacesItsDirectionOfTravelUnlessTurnedOff) {
    Spline& track = straight();
    struct Case {
        const char* name;
        TravelDirection direction;
        bool face;
        float expectedForwardZ;
    };
    const Case cases[] = {
        {"forward", F, true, 1.0f},
        {"backward faces back", B, true, -1.0f},
        {"backward, facing off", B, false, 1.0f},
    };
    for (const Case& c : cases) {
        SplineFollower& f = makeFollower(track, 0.5);
        f.setDirection(c.direction);
        f.setFaceDirection(c.face);
        f.move(1.0);
        EXPECT_NEAR(f.transform().forward().z, c.expectedForwardZ, 1e-5f) << c.name;
        EXPECT_NEAR(f.transform().up().y, 1.0f, 1e-5f) << c.name;
    }
}

TEST_F(Follower, StartsAtItsStartPercent) {
    Spline& track = straight();
    auto& f = scene.createObject("npc").addComponent<SplineFollower>();
    const ComponentType* type = types.find("SplineFollower");
    // Written through the registered field, the way scene data would set it, and before the
    // pending starts run, as the follower takes up its start percent then.
    type->field("startPercent")->read(type->self(f), Json(0.5), NullReader{});
    f.setSpline(&track);
    scene.runPendingStarts();
    EXPECT_EQ(f.percent(), 0.5);
    EXPECT_NEAR(f.transform().position().z, 15.0f, 1e-4f);
}

// setSpline only notes the new track. The percent is kept, and the next move or setPercent places
// the object, even a move of zero: 0.5 of the second track is z = 15 at x = 40.
TEST_F(Follower, AnotherSplineTakesEffectAtTheNextUse) {
    Spline& first = straight("first");
    Spline& second = makeSpline("second", {{40, 0, 0}, {40, 0, 30}});
    SplineFollower& f = makeFollower(first, 0.5);
    const Vec3 before = f.transform().position();
    f.setSpline(&second);
    EXPECT_EQ(f.transform().position(), before) << "setting a spline does not move the object";
    EXPECT_EQ(f.percent(), 0.5);
    f.move(0.0);
    EXPECT_NEAR(glm::length(f.transform().position() - Vec3(40, 0, 15)), 0.0, 1e-3);
    // A restart: back to the first spline without a rebuild, then a percent.
    f.setSpline(&first);
    f.setPercent(0.045);
    EXPECT_NEAR(glm::length(f.transform().position() - Vec3(0, 0, 0.045f * 30)), 0.0, 1e-3);
}

// A follower's percent is a share of its clip range, not of the whole spline. For 0.25 to 0.75,
// percent 0 is spline percent 0.25 and percent 1 is 0.75.
TEST_F(Follower, ClipRangeMapsPercentsAndLimitsMoves) {
    Spline& track = straight();
    SplineFollower& f = makeFollower(track);
    struct Range {
        double from, to;
    };
    for (Range r : {Range{0, 1}, Range{0.25, 0.75}, Range{0.1, 0.3}}) {
        f.setClipRange(r.from, r.to);
        // The two conversions undo each other outside the range too, so neither may clamp: with
        // 0.1 to 0.3, spline percent 0 becomes -0.5 and must come back as 0.
        for (double p : {0.0, 0.3, 0.5, 1.0}) {
            EXPECT_NEAR(f.unclipPercent(f.clipPercent(p)), p, 1e-15) << r.from << ".." << r.to << " @" << p;
            EXPECT_NEAR(f.clipPercent(f.unclipPercent(p)), p, 1e-15) << r.from << ".." << r.to << " @" << p;
        }
        // Exact equality at the borders, since reaching an end is recognised by a percent of
        // exactly 0 or 1 elsewhere in these tests.
        EXPECT_EQ(f.clipPercent(r.from), 0.0);
        EXPECT_EQ(f.clipPercent(r.to), 1.0);
    }
    f.setClipRange(0.75, 0.25);  // reversed: swapped
    EXPECT_EQ(f.clipFrom(), 0.25);
    EXPECT_EQ(f.clipTo(), 0.75);

    EventLog log(f);
    f.setPercent(0.0);
    EXPECT_EQ(f.splinePercent(), 0.25);
    EXPECT_NEAR(f.transform().position().z, 7.5f, 1e-4f);
    double moved = 0.0;
    // Half of a 30-unit track is 15 units, so 3 units are 0.2 of the range and the result is 0.7.
    EXPECT_NEAR(f.travel(0.5, 3.0, F, moved), 0.5 + 3.0 / (0.5 * track.length()), 1e-12);
    EXPECT_EQ(moved, 3.0);
    // From the middle of the range only 7.5 units remain to its border, so that is the distance
    // reported, not the 100 asked for.
    EXPECT_EQ(f.travel(0.5, 100.0, F, moved), 1.0);
    EXPECT_NEAR(moved, 0.25 * track.length(), 1e-9);
    EXPECT_EQ(f.percent(), 0.0) << "travel moves nothing";
    // The border of the range acts as an open end: the end event fires at spline percent 0.75,
    // although the track goes on.
    f.move(100.0);
    EXPECT_EQ(f.percent(), 1.0);
    EXPECT_EQ(f.splinePercent(), 0.75);
    EXPECT_EQ(log.take(), (Lines{"motion", "end 1"}));
}

// Wrapping needs the full range. With half the loop clipped away, the range's end does not meet
// its start, so a move of a whole length stops at the border and raises the end once.
TEST_F(Follower, PartialRangeOnAClosedTrackStopsInsteadOfWrapping) {
    Spline& track = loop();
    SplineFollower& f = makeFollower(track);
    f.setClipRange(0.0, 0.5);
    EventLog log(f);
    f.move(track.length());
    EXPECT_EQ(f.percent(), 1.0);
    EXPECT_EQ(log.take(), (Lines{"motion", "end 1"}));
}

// A positioner has no speed of its own. It is placed again, with one motion event, only in the
// step after its spline moved; steps with nothing changed raise none.
TEST_F(Follower, PositionerFollowsItsSplineWhenTheSplineMoves) {
    Spline& track = straight();
    auto& p = scene.createObject("marker").addComponent<SplinePositioner>();
    p.setSpline(&track);
    p.setPercent(0.5);
    int motions = 0;
    p.motionApplied.add([&] { ++motions; });
    scene.runPendingStarts();
    scene.step(kFrame);
    EXPECT_EQ(motions, 0);
    track.transform().setPosition({5, 0, 0});
    scene.step(kFrame);
    EXPECT_NEAR(glm::length(p.transform().position() - Vec3(5, 0, 15)), 0.0, 1e-3);
    EXPECT_EQ(motions, 1);
    scene.step(kFrame);
    EXPECT_EQ(motions, 1);
}

// Looks for drift over 36000 frames of 0.2 units, 7200 units in all. Distance left over at the
// seam must carry into the next lap; dropping it could lose up to 0.2 units a lap, far beyond the
// tolerance.
TEST_F(Follower, TenMinutesOnAClosedTrackCoverExactlyWhatTheSpeedSays) {
    // 16 points round a circle 400 units long; 12 units/s at 60 frames/s for 600 s.
    const double radius = 400.0 / (2.0 * std::numbers::pi);
    std::vector<Vec3> pts;
    for (int i = 0; i < 16; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 16;
        pts.push_back(Vec3(static_cast<float>(radius * std::cos(a)), 0, static_cast<float>(radius * std::sin(a))));
    }
    Spline& track = makeSpline("ring", pts, true);
    SplineFollower& f = makeFollower(track, 0.0, 12.0f);
    int laps = 0;
    f.endReached.add([&](double) { ++laps; });
    scene.runPendingStarts();
    const int frames = 600 * 60;
    for (int i = 0; i < frames; ++i) scene.step(kFrame);
    // The measured length is used, not the nominal 400: 7200 / 400 is right on 18 laps, so a curve
    // slightly longer than the circle would complete only 17.
    const double L = track.length();
    const double travelled = laps * L + f.percent() * L;
    const double expected = 12.0 * kFrame * frames;
    EXPECT_EQ(laps, static_cast<int>(expected / L));
    EXPECT_NEAR(travelled, expected, 1e-6);
}

}  // namespace
}  // namespace railhop::testing
