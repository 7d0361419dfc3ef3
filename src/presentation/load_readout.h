#pragma once
// loadReadout: a small, always visible copy of the load counter of the level's mode, for the
// top bar. The counters themselves come and go near the stations; this one shows the same
// text all the time, with the icon of the mode (passengers, or goods in a goods level).
//
// It only reads: each frame it copies the counter's text when it has changed. Without a game
// manager it shows the passenger counter.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class Text;

class loadReadout : public Component {
public:
    /// The label this readout writes.
    Ref<Text> readout;
    /// The counters' own labels, written by the train's load.
    Ref<Text> passengerCount;
    Ref<Text> goodsCount;
    /// Icons shown beside the readout, one per mode.
    Ref<GameObject> passengerIcon;
    Ref<GameObject> goodsIcon;

    void start() override;
    void lateUpdate() override;
    static void describe(TypeBuilder<loadReadout>& t);

private:
    bool goodsLevel() const;
};

}  // namespace railhop
