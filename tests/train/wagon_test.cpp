// Wagon placement along the track the engine travelled, as a table of small journeys on the
// rig's tiny splines (see train_rig.h): each case builds a train, drives it, and says where
// every car (engine first) must stand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "train_rig.h"

namespace railhop {
namespace {

// Describes where a car must stand and checks it after short journeys over the rig's trunk,
// branches and loop. A case first makes and drives its train, then gives its list of places with
// the engine at index 0 and the coaches behind it in chain order. The comparison covers spline,
// percent and direction for the engine's follower and the coaches' tracers. Separate tests look at
// the track segments the wagons share, at their reuse when no junction is passed, and at a chain
// that closes on itself.
struct Place {
    const char* spline;
    double percent;
    TravelDirection direction = TravelDirection::Forward;
};

// The loop's length, for the wrap case.
double loopLength(Spline& loop) { return loop.length(); }

class WagonPlacementTest : public TrainRig {};

TEST_F(WagonPlacementTest, CarsStandWhereTheTrackTheEngineTravelledPutsThem) {
    constexpr auto Back = TravelDirection::Backward;
    const double r = std::sqrt(2.0) * 20.0;  // length of R
    struct Case {
        const char* name;
        std::function<void(WagonPlacementTest&)> run;
        std::function<std::vector<Place>(WagonPlacementTest&)> expected;
    };
    const std::vector<Case> cases = {
        {"offset 0 stands on the front wagon's percent",
         [](WagonPlacementTest& t) { t.makeTrain(*t.T, 0.5, {0.0f}); },
         [](WagonPlacementTest&) { return std::vector<Place>{{"T", 0.5}, {"T", 0.5}}; }},
        {"an engine alone takes the branch and drops its old segment",
         [](WagonPlacementTest& t) {
             // The engine starts at 18, passes the node at 20 and has 2 units left for the branch
             // of length 20, which is 0.1.
             t.makeTrain(*t.T, 0.45, {});
             t.steer(myInput::dir::left);
             t.follower->move(4.0);
         },
         [](WagonPlacementTest&) { return std::vector<Place>{{"B", 0.1}}; }},
        {"right after the junction the coach stays on the old spline, counted back from the exit",
         [](WagonPlacementTest& t) {
             // The coach belongs 5 units behind an engine that is 2 into the branch. The other 3
             // are counted back from the exit at 20, which gives 17 on the trunk.
             t.makeTrain(*t.T, 0.45, {5.0f});
             t.steer(myInput::dir::left);
             t.follower->move(4.0);
         },
         [](WagonPlacementTest&) { return std::vector<Place>{{"B", 0.1}, {"T", 17.0 / 40.0}}; }},
        {"the coach moves over once its whole offset fits behind the engine",
         [](WagonPlacementTest& t) {
             // After 8 units the engine is 6 into the branch. The first coach, 5 behind, is at 1,
             // or 0.05; the second, 10 behind, is still 4 short of the node, at 16 on the trunk.
             t.makeTrain(*t.T, 0.45, {5.0f, 5.0f});
             t.steer(myInput::dir::left);
             t.follower->move(4.0);
             t.follower->move(4.0);
         },
         [](WagonPlacementTest&) {
             return std::vector<Place>{{"B", 0.3}, {"B", 0.05}, {"T", 16.0 / 40.0}};
         }},
        {"a branch running the other way flips the engine, and the coach that follows",
         [](WagonPlacementTest& t) {
             // R is entered at its last point and driven towards its start, so distances count
             // down from 1.0: 6 units for the engine and 1 for the coach.
             t.makeTrain(*t.T, 0.45, {5.0f});
             t.steer(myInput::dir::right);
             t.follower->move(4.0);
             t.follower->move(4.0);
         },
         [r](WagonPlacementTest&) {
             return std::vector<Place>{{"R", 1.0 - 6.0 / r, Back}, {"R", 1.0 - 1.0 / r, Back}};
         }},
        {"on a closed loop the spacing wraps through the seam, each leg counted once",
         [](WagonPlacementTest& t) {
             // The engine sits just after the seam. One step of a tenth of the loop takes the
             // first coach from 0.05 to 0.95 and the next to 0.85.
             t.makeTrain(*t.L, 0.05, {});
             const float step = static_cast<float>(0.1 * loopLength(*t.L));
             t.addCoach(*t.L, step);
             t.addCoach(*t.L, step);
             // Coaches added after makeTrain are only linked into the chain. The engine has to
             // take them in here, and the zero move then places them.
             t.engine->setNewWagon();
             t.follower->move(0.0);
         },
         [](WagonPlacementTest&) { return std::vector<Place>{{"L", 0.05}, {"L", 0.95}, {"L", 0.85}}; }},
        {"near the start of an open spline the coaches that do not fit stack at its end",
         [](WagonPlacementTest& t) { t.makeTrain(*t.T, 0.05, {5.0f, 5.0f}); },
         [](WagonPlacementTest&) { return std::vector<Place>{{"T", 0.05}, {"T", 0.0}, {"T", 0.0}}; }},
        {"the other train runs through junctions whatever the steering",
         [](WagonPlacementTest& t) {
             // Steering left would lead a player's engine onto B. With the NPC flag it stays on
             // the trunk, at 22 of 40, with the coach at 17.
             t.makeTrain(*t.T, 0.45, {5.0f}, /*npc=*/true);
             t.steer(myInput::dir::left);
             t.follower->move(4.0);
         },
         [](WagonPlacementTest&) { return std::vector<Place>{{"T", 0.55}, {"T", 17.0 / 40.0}}; }},
        {"a restart puts the whole train back on the default spline",
         [](WagonPlacementTest& t) {
             t.makeTrain(*t.T, 0.45, {5.0f});
             t.steer(myInput::dir::left);
             // Leaves the train 6 units into the branch, so the restart has to change the spline
             // as well as the percent.
             t.follower->move(8.0);
             t.engine->startPoint = 0.3f;
             t.follower->setEnabled(false);
             // Works with the follower disabled. The start point 0.3 is 12 units along the trunk
             // and puts the coach at 7; the zero move after it does the placing.
             t.engine->trainRestart();
             t.follower->move(0.0);
         },
         [](WagonPlacementTest&) { return std::vector<Place>{{"T", 0.3}, {"T", 7.0 / 40.0}}; }},
        {"a coach added while the train straddles the junction joins the engine's spline",
         [](WagonPlacementTest& t) {
             t.makeTrain(*t.T, 0.45, {5.0f});
             t.steer(myInput::dir::left);
             t.follower->move(4.0);
             t.addCoach(*t.T, 5.0f);
             // Taking in the new coach gives up the memory of the trunk. The first coach leaves 17
             // on T, and both coaches stop at the start of B, since only 2 units lie behind the
             // engine there.
             t.engine->setNewWagon();
             t.follower->move(0.0);
         },
         [](WagonPlacementTest&) { return std::vector<Place>{{"B", 0.1}, {"B", 0.0}, {"B", 0.0}}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // addCoach hangs a new coach on the last one in this list. Coaches left from the previous
        // case would receive the link in place of the new engine, and the number of cars would be
        // wrong.
        coaches.clear();
        buildTrack();
        c.run(*this);
        // Asked for only after the journey, when the case's train exists.
        const std::vector<Place> want = c.expected(*this);
        std::vector<SplineTracer*> cars{follower};
        for (Wagon* w : coaches) cars.push_back(w->tracer.get());
        // Stops before the loop, which indexes want by the number of cars.
        ASSERT_EQ(cars.size(), want.size());
        for (std::size_t i = 0; i < cars.size(); ++i) {
            SCOPED_TRACE("car " + std::to_string(i));
            ASSERT_NE(cars[i]->spline(), nullptr);
            EXPECT_EQ(cars[i]->spline()->gameObject().name(), want[i].spline);
            EXPECT_NEAR(cars[i]->percent(), want[i].percent, 1e-4);
            EXPECT_EQ(cars[i]->direction(), want[i].direction);
        }
    }
}

// The offsets put the coaches 5 and 10 behind the engine. After 4 units neither has crossed, after
// 8 only the first, and after 14 both, with the second 2 units into the branch.
TEST_F(WagonPlacementTest, SegmentsFlowBackAndTheEngineDropsItsEntryOnceAllHaveCrossed) {
    buildTrack();
    makeTrain(*T, 0.45, {5.0f, 5.0f});
    steer(myInput::dir::left);
    follower->move(4.0);
    Wagon* head = engine->wagon();
    // Crossing gives the engine a new segment while both coaches go on sharing the old one. Its
    // end, the exit point, is what they are counted back from.
    ASSERT_NE(head->segment, coaches[0]->segment);
    EXPECT_EQ(head->segment->start, 0) << "the branch was entered at its point 0";
    EXPECT_EQ(coaches[0]->segment->end, 2) << "the trunk was left at its point 2";
    EXPECT_EQ(coaches[0]->segment, coaches[1]->segment);
    follower->move(4.0);  // the first coach has crossed
    EXPECT_EQ(coaches[0]->segment, head->segment);
    EXPECT_NE(coaches[1]->segment, head->segment);
    EXPECT_EQ(head->segment->start, 0);
    follower->move(6.0);  // and the second
    EXPECT_EQ(coaches[1]->segment, head->segment);
    EXPECT_EQ(head->segment->start, 0) << "the engine looks before the coaches move";
    // The engine checks whether the old segment is still held at the start of a move, so it
    // notices the last crossing only on the next one. A move of 0 is enough.
    follower->move(0.0);
    EXPECT_EQ(head->segment->start, -1) << "nobody holds the old segment any more";
    EXPECT_EQ(engine->wagon()->GetRootWagon(), engine->wagon());
    EXPECT_EQ(coaches[1]->GetRootWagon(), engine->wagon());
}

TEST_F(WagonPlacementTest, TheOnlyObjectsPlacementMakesAreTheJunctionsSegments) {
    buildTrack();
    makeTrain(*T, 0.1, {4.0f, 4.0f});
    // A weak pointer does not keep the segment alive. If placement replaced it, lock would give
    // null and the comparison would fail; a strong one would also hide a freed segment.
    std::weak_ptr<Wagon::SplineSegment> first = engine->wagon()->segment;
    // 20 moves of 0.3 make 6 units, from 4 to 10, well short of the junction at 20.
    for (int i = 0; i < 20; ++i) follower->move(0.3);
    EXPECT_EQ(engine->wagon()->segment, first.lock()) << "no junction passed: the same segment";
}

}  // namespace
}  // namespace railhop

namespace railhop {
namespace {

TEST_F(WagonPlacementTest, AChainThatLoopsBackIsCutWhereItCloses) {
    buildTrack();
    // Must come before the chain is closed, because the message is read back from the kept lines.
    scene().log().keepLines(true);
    makeTrain(*T, 0.5, {3.0f, 3.0f});
    // Following the back links would now alternate between the two coaches without end. The cut is
    // made at the coach whose link returns to a wagon already seen.
    coaches[1]->back = Ref<Wagon>(coaches[0]);  // a scene error: the last coach points forward again
    engine->setNewWagon();
    EXPECT_EQ(coaches[1]->back.get(), nullptr);
    EXPECT_EQ(scene().log().lines().back(), "Wagon chain of Engine loops back at Coach 2; cut there");
    follower->move(1.0);
    // The engine goes from 20 to 21 on the trunk, and two offsets of 3 put the last coach at 15,
    // so the spacing survives the cut.
    EXPECT_NEAR(coaches[1]->tracer->percent(), (21.0 - 6.0) / 40.0, 1e-4);
}

}  // namespace
}  // namespace railhop
