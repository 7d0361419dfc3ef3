/*
 * At scene start, appends the connections of its object's SplineNode to its own list, which stays
 * unchanged without a node.
 */
#include "train/check_junction.h"

#include "platform/core/types.h"

namespace railhop {

void checkJunction::start() {
    if (const SplineNode* node = getComponent<SplineNode>())
        for (const NodeConnection& c : node->connections()) connection.push_back(c);
}

void checkJunction::describe(TypeBuilder<checkJunction>& t) { t.field("connection", &checkJunction::connection); }

}  // namespace railhop
