#pragma once
// The places on the end platform, handed out in order to every passenger or goods item
// delivered there, and the end crowd: one character per place, hidden in passenger
// levels, cheering one by one as goods arrive in goods levels.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class myPassengers;

class EndPositions : public Component {
public:
    /// The level's single keeper: set at creation, cleared when it is destroyed.
    static EndPositions* instance;

    std::vector<Ref<Transform>> allPos;           ///< the end places, in hand-out order; scene value
    int index = 0;                                ///< places handed out so far; the run restart keeps it
    std::vector<Ref<myPassengers>> allPassenger;  ///< the end crowd, one per place; scene value

    /// The next end place (null beyond the last one, a scene error); in goods levels the
    /// matching crowd member cheers on a later frame.
    Transform* getEndPos();
    /// The cheer routine: waits a frame, then crowd member index − 1 plays "Win".
    Routine startDance();

    void awake() override;
    void start() override;
    void onDestroy() override;
    static void describe(TypeBuilder<EndPositions>& t);
};

}  // namespace railhop
