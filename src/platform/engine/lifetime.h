#pragma once
// A copy that removes itself: destroys its own object a fixed time after it starts. For effect
// templates that nobody else cleans up (confetti thrown when a passenger lands).
#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace railhop {

class Lifetime : public Component {
public:
    double seconds = 1.0;  ///< game seconds from the object's start to its destroy. Scene field "seconds"

    /// Schedules the destroy of the own object `seconds` later (at once for 0 or less).
    void start() override;

    static void describe(TypeBuilder<Lifetime>& t);
};

}  // namespace railhop
