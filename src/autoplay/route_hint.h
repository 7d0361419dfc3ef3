#pragma once
// RouteHint: the branch the automatic player picks at one junction. It sits on the junction's
// object, beside its SplineNode and JunctionSwitch, and nothing in the game reads it: only the
// automatic player (autoplay/auto_player.h), which swipes that way before the engine gets there.
//
// Scene fields
//   take       "left", "none" or "right"   the branch of every run; default "none" (no swipe)
//   onAttempt  list of "left"/"none"/"right"  per attempt at the level: the first run takes the
//                                             first entry, the second the second, later runs the
//                                             last; empty (the default): `take` on every run
//   whenFull   "usual", "left", "none" or "right"  the branch while the train's load counter
//                                             shows it full (nothing more can board); default
//                                             "usual": the same as any other time
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/enum_names.h"
#include "train/my_input.h"

namespace railhop {

class RouteHint : public Component {
public:
    /// The branch while the train is full: its own, or the usual one.
    enum class Full { usual, left, none, right };

    myInput::dir take = myInput::dir::none;
    std::vector<myInput::dir> onAttempt;
    Full whenFull = Full::usual;

    /// The branch for run `attempt` (1 = the first run of the level) with the train full or not.
    myInput::dir choose(int attempt, bool full) const;

    static void describe(TypeBuilder<RouteHint>& t);
    /// Scene rules: a hint belongs on a junction node.
    static void checkSceneEntry(const ComponentEntryCheck& check);
};

template <>
struct EnumNames<RouteHint::Full> {
    static constexpr EnumName<RouteHint::Full> list[] = {{RouteHint::Full::usual, "usual"},
                                                         {RouteHint::Full::left, "left"},
                                                         {RouteHint::Full::none, "none"},
                                                         {RouteHint::Full::right, "right"}};
};

}  // namespace railhop
