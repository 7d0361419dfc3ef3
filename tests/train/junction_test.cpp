// Junction switches on the rig's track: which root the steering picks, and what the engine
// does when it passes the node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "train/check_junction.h"
#include "train/path_manager.h"
#include "train_rig.h"

namespace railhop {
namespace {

// Drives an engine without coaches 4 units along the rig's trunk or reverse branch and checks
// where it ends up. A case replaces the switch's roots, builds the train, sets the steering and
// then moves the follower, because makeTrain creates the input that steer writes to. The result is
// read twice: from the follower's spline, percent and direction, and from the last "junction"
// trace line. Two further tests cover a node whose switch was destroyed and two helper components
// added to the node.
class JunctionTest : public TrainRig {};

TEST_F(JunctionTest, TheSteeringPicksTheRootOrLeavesTheTrainOnItsSpline) {
    using D = myInput::dir;
    // R runs from (20, 0, 40) to (0, 0, 20), two diagonal legs of sqrt(200), about 28.28 in all. A
    // train 2 units in from its far end therefore stands at 1 - 2/r.
    const double r = std::sqrt(2.0) * 20.0;  // length of R
    struct Root {
        D direction;
        const char* spline;
        int point;
    };
    struct Case {
        const char* name;
        std::vector<Root> roots;
        D steering;
        const char* arriveOn;  // "T", or "R" to come in by the reverse branch
        double arriveAt;
        const char* endSpline;
        double endPercent;
        TravelDirection endDirection;
        int decidingRoot;  // the trace's "root"
    };
    const std::vector<Case> cases = {
        {"the finger lifted takes the none root", {{D::none, "B", 0}}, D::none, "T", 0.45, "B", 0.1,
         TravelDirection::Forward, 0},
        {"no none root: the train runs on", {{D::left, "B", 0}}, D::none, "T", 0.45, "T", 0.55,
         TravelDirection::Forward, -1},
        {"a root on the spline the train is on keeps it there and ends the search",
         {{D::right, "T", 2}, {D::right, "R", 2}}, D::right, "T", 0.45, "T", 0.55, TravelDirection::Forward, 0},
        {"two roots of one direction switch twice, the second from the arrival connection again",
         {{D::left, "B", 0}, {D::left, "R", 2}}, D::left, "T", 0.45, "R", 1.0 - 2.0 / r, TravelDirection::Backward,
         1},
        {"an empty root list lets the train run on", {}, D::left, "T", 0.45, "T", 0.55, TravelDirection::Forward, -1},
        {"a train arriving by another spline is switched as if it came by the arrival connection",
         {{D::left, "B", 0}}, D::left, "R", 0.9, "B", 1.0, TravelDirection::Forward, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through the whole table, and buildTrack renews the splines and the
        // switch but leaves the coach list alone.
        coaches.clear();
        buildTrack();
        auto splineNamed = [this](const std::string& name) {
            return name == "T" ? T : name == "B" ? B : name == "R" ? R : L;
        };
        // The rig's own left and right roots must go first. The order of insertion matters, as the
        // trace reports the deciding root by its index in this list.
        junction->Roots.clear();
        for (const Root& root : c.roots)
            junction->Roots.push_back({root.direction, {Ref<Spline>(splineNamed(root.spline)), root.point}});
        makeTrain(*splineNamed(c.arriveOn), c.arriveAt, {});
        steer(c.steering);
        // From 0.45 on T the engine goes from 18 to 22 and passes the node at 20. The 2 units left
        // over give 2/20 = 0.1 on B, or 22/40 = 0.55 if it stays on T.
        follower->move(4.0);
        ASSERT_NE(follower->spline(), nullptr);
        EXPECT_EQ(follower->spline()->gameObject().name(), c.endSpline);
        EXPECT_NEAR(follower->percent(), c.endPercent, 1e-4);
        EXPECT_EQ(follower->direction(), c.endDirection);
        const auto passes = traceLines("junction");
        // Guards the back() calls below. A pass with no matching root still writes a line, with
        // root -1.
        ASSERT_FALSE(passes.empty());
        EXPECT_EQ(passes.back()["node"], "Junction");
        EXPECT_EQ(passes.back()["root"], c.decidingRoot);
        EXPECT_EQ(passes.back()["spline"], c.endSpline);
    }
}

TEST_F(JunctionTest, ANodeWithoutASwitchIsNoJunction) {
    buildTrack();
    // Only the switch component goes; the node keeps its connections. The rig's junction pointer
    // must not be used after this until buildTrack sets it again.
    scene().destroy(*junction);
    frames(1);
    makeTrain(*T, 0.45, {});
    steer(myInput::dir::left);
    follower->move(4.0);
    EXPECT_EQ(follower->spline(), T);
    // A switch without a matching root would have logged -1, so an empty trace shows that no
    // switch took part.
    EXPECT_TRUE(traceLines("junction").empty());
}

}  // namespace
}  // namespace railhop

namespace railhop {
namespace {

// The copied list keeps the order in which buildTrack adds the connections: T, B, R. Index 2 is
// therefore R, joined at its last point.
TEST_F(JunctionTest, TheConnectionListCopiesTheNodeAndTheRouteCounterCountsSpaceAndEvents) {
    buildTrack();
    auto& copy = junction->gameObject().addComponent<checkJunction>();
    auto& route = junction->gameObject().addComponent<pathManager>();
    EXPECT_TRUE(copy.connection.empty()) << "filled when the scene starts";
    frames(1);
    ASSERT_EQ(copy.connection.size(), 3u);
    EXPECT_EQ(copy.connection[2].spline.get(), R);
    EXPECT_EQ(copy.connection[2].pointIndex, 2);
    service<Input>().pressKey("space");
    frames(1);
    // A second frame after the single key press must not count it again. The press and the
    // changeTrack call give 2 together.
    frames(1);
    route.changeTrack();
    EXPECT_EQ(route.onRoute, 2);
}

}  // namespace
}  // namespace railhop
