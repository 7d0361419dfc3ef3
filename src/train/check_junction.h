#pragma once
// checkJunction: copies the connections of the junction node on its object when the scene
// starts. Nothing else reads the list.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/spline/spline_node.h"

namespace railhop {

class checkJunction : public Component {
public:
    /// The node's connections, in the node's order (empty until scene start).
    std::vector<NodeConnection> connection;

    void start() override;
    static void describe(TypeBuilder<checkJunction>& t);
};

}  // namespace railhop
