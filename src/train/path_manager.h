#pragma once
// pathManager: a route counter, raised by the space key or a scene event. Nothing reads it.
#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace railhop {

class pathManager : public Component {
public:
    /// Scene field, default 0.
    int onRoute = 0;

    /// onRoute += 1 (bindable).
    void changeTrack();
    /// onRoute += 1 in a frame in which the space key went down.
    void update() override;
    static void describe(TypeBuilder<pathManager>& t);
};

}  // namespace railhop
