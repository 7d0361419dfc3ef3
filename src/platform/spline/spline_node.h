#pragma once
// A junction node: a scene object where splines meet. Each connection names a spline and
// the control point of that spline at which the node sits. The game puts its junction
// switch on the same object; followers report the node when they pass its point.
//
// Scene fields
//   connections  list of {spline: "@id:Spline", pointIndex: int}   (default none)
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class Spline;

/// The pair by which a junction node joins one spline: the spline and a control point index.
struct NodeConnection {
    Ref<Spline> spline;
    int pointIndex = 0;

    static void describe(TypeBuilder<NodeConnection>& t);
};

class SplineNode : public Component {
public:
    const std::vector<NodeConnection>& connections() const { return connections_; }
    /// Joins `spline` at control point `pointIndex`; the spline learns of it at once.
    void addConnection(Spline& spline, int pointIndex);
    /// The first connection on `spline`, or null.
    const NodeConnection* connectionOn(const Spline& spline) const;

    void awake() override;
    void start() override;
    void onDestroy() override;

    static void describe(TypeBuilder<SplineNode>& t);

private:
    void attachAll();
    std::vector<NodeConnection> connections_;
};

}  // namespace railhop
