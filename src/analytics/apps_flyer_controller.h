#pragma once
// AppsFlyerController: level events to the attribution service. One instance survives every
// scene load; a later copy destroys itself.
#include "platform/core/component.h"

namespace railhop {

class AppsFlyerController : public Component {
public:
    /// The surviving controller, or null.
    static AppsFlyerController* Instance;

    /// Event "LevelStart" with "LevelStart" = the running level (a log line first).
    void OnLevelStart();
    void OnLevelComplete();
    void OnLevelFail();

    void awake() override;
    void onDestroy() override;
};

}  // namespace railhop
