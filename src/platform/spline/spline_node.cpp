#include "platform/spline/spline_node.h"

#include "platform/core/types.h"
#include "platform/spline/spline.h"

namespace railhop {

void NodeConnection::describe(TypeBuilder<NodeConnection>& t) {
    t.field("spline", &NodeConnection::spline);
    t.field("pointIndex", &NodeConnection::pointIndex);
}

void SplineNode::addConnection(Spline& spline, int pointIndex) {
    connections_.push_back(NodeConnection{Ref<Spline>(&spline), pointIndex});
    spline.attachNode(*this, pointIndex);
}

const NodeConnection* SplineNode::connectionOn(const Spline& spline) const {
    for (const NodeConnection& c : connections_)
        if (c.spline.get() == &spline) return &c;
    return nullptr;
}

// Connections read from a scene file are in place at awake; attaching again at start is
// harmless (the spline ignores repeats) and covers fields written between the two.
void SplineNode::awake() { attachAll(); }
void SplineNode::start() { attachAll(); }

void SplineNode::onDestroy() {
    for (const NodeConnection& c : connections_)
        if (Spline* s = c.spline.get()) s->detachNode(*this);
}

void SplineNode::attachAll() {
    for (const NodeConnection& c : connections_)
        if (Spline* s = c.spline.get()) s->attachNode(*this, c.pointIndex);
}

void SplineNode::describe(TypeBuilder<SplineNode>& t) { t.field("connections", &SplineNode::connections_); }

}  // namespace railhop
