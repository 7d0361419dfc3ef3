#pragma once
// JunctionSwitch: on the object of a junction node, turns the node into a switchable junction.
// When the player's engine passes the node, switchLane compares the steering direction with
// the roots, in order: a matching root on the spline the engine is on keeps it there and ends
// the search; a matching root on another spline switches the engine there (from
// currentConnection) and the search goes on; no match lets the engine run on.
//
// Scene fields
//   Roots              list of {Direction: "left", "none" or "right", connection: {spline, pointIndex}}
//   currentConnection  {spline, pointIndex}: where trains arrive; the `from` of every switch
// Both connections are required (railhop validate); an empty Roots list is valid.
// Trace kind "junction" {node, root, spline} for each switch made.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/enum_names.h"
#include "platform/spline/spline_node.h"
#include "train/my_input.h"

namespace railhop {

class JunctionSwitch : public Component {
public:
    /// One branch of the junction.
    struct selectRoot {
        myInput::dir Direction = myInput::dir::left;
        NodeConnection connection;
        static void describe(TypeBuilder<selectRoot>& t);
    };

    std::vector<selectRoot> Roots;
    NodeConnection currentConnection;

    /// Applies the steering rule to the main engine.
    void switchLane();

    static void describe(TypeBuilder<JunctionSwitch>& t);
    static void checkSceneEntry(const ComponentEntryCheck& check);
};

}  // namespace railhop
