#pragma once
// resetObstacle: the box list of one breakable wall. The list, not the burst radius,
// decides what is rebuilt, so a box that rolled away is put back too.
//
// Scene fields
//   allBoxLocation  list of "@id:getLocation"  the wall's boxes
// Bindable operation: ResetObs.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class getLocation;

class resetObstacle : public Component {
public:
    std::vector<Ref<getLocation>> allBoxLocation;

    /// Puts every box of the list back (getLocation::Resetting).
    void ResetObs();

    static void describe(TypeBuilder<resetObstacle>& t);
};

}  // namespace railhop
