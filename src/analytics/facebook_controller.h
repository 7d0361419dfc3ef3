#pragma once
// FacebookController: the app-events service. One instance survives every scene load; a later
// copy destroys itself. Every creation (a destroyed duplicate's included) and every return from
// the background reports an app activation, initialising the library first when it is not yet.
// The three level reports are ready for a caller; none calls them today.
#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace railhop {

class FacebookController : public Component {
public:
    /// The surviving controller, or null.
    static FacebookController* Instance;

    /// Event "Level Start" with "Level" = the running level (a log line first).
    void FbStartLevel();
    /// Event "Level Complete N" (the level is part of the name), no parameters (a log line first).
    void FbLevelComplete();
    /// Event "Level Fail" with "Level" = the running level (a log line first).
    void FbLevelFail();

    void awake() override;
    /// On return from the background (paused false): the activation again.
    void onApplicationPause(bool paused) override;
    void onDestroy() override;
    static void describe(TypeBuilder<FacebookController>& t);

private:
    void activate();
};

}  // namespace railhop
