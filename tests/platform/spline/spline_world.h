#pragma once
// A small scene for spline tests: tracks, nodes and followers, plus an event recorder
// that writes what a follower raised as short lines ("motion", "nodes A@1 B@2", "end 1").
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"
#include "platform/spline/spline_node.h"
#include "platform/spline/spline_positioner.h"
#include "platform/spline/spline_types.h"

namespace railhop::testing {

struct SplineTypesHolder {
    ComponentTypes types;
    SplineTypesHolder() { registerSplineTypes(types); }
};

class SplineWorld : public ::testing::Test, protected SplineTypesHolder {
protected:
    Scene scene{types};

    Spline& makeSpline(const std::string& name, std::vector<Vec3> points, bool closed = false) {
        auto& s = scene.createObject(name).addComponent<Spline>();
        s.setPoints(std::move(points));
        s.setClosed(closed);
        return s;
    }
    /// Straight along +Z from z = 0 to 30, points every 10 units.
    Spline& straight(const std::string& name = "track") {
        return makeSpline(name, {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}});
    }
    /// A closed square-ish loop of four points (all segments alike, so points sit at quarters).
    Spline& loop(const std::string& name = "loop") {
        return makeSpline(name, {{0, 0, 0}, {10, 0, 10}, {0, 0, 20}, {-10, 0, 10}}, true);
    }
    SplineNode& makeNode(const std::string& name, Spline& spline, int point) {
        auto& n = scene.createObject(name).addComponent<SplineNode>();
        n.addConnection(spline, point);
        return n;
    }
    SplineFollower& makeFollower(Spline& spline, double startPercent = 0.0, float speed = 0.0f) {
        auto& f = scene.createObject("engine").addComponent<SplineFollower>();
        f.setSpline(&spline);
        f.setPercent(startPercent);
        f.setFollowSpeed(speed);
        return f;
    }
};

/// Records a follower's events in order.
class EventLog {
public:
    explicit EventLog(SplineFollower& f) {
        f.motionApplied.add([this] { lines.push_back("motion"); });
        f.nodePassed.add([this](const std::vector<PassedNode>& passed) {
            std::string line = "nodes";
            for (const PassedNode& p : passed)
                line += " " + p.node->gameObject().name() + "@" + std::to_string(p.pointIndex);
            lines.push_back(line);
        });
        f.endReached.add([this](double p) { lines.push_back("end " + fmt(p)); });
        f.beginningReached.add([this](double p) { lines.push_back("begin " + fmt(p)); });
    }
    /// The lines since the last take, and forget them.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    std::vector<std::string> lines;

private:
    static std::string fmt(double p) { return p == 1.0 ? "1" : p == 0.0 ? "0" : std::to_string(p); }
};

}  // namespace railhop::testing
