#pragma once
// GameAnalyticsController: level events to the progression analytics service. One instance
// survives every scene load; a later copy destroys itself.
#include "platform/core/component.h"

namespace railhop {

class GameAnalyticsController : public Component {
public:
    /// The surviving controller, or null.
    static GameAnalyticsController* Instance;

    /// Progression start of "Level" followed by the running level (a log line first).
    void OnLevelStart();
    void OnLevelComplete();
    void OnLevelFail();

    void awake() override;
    void onDestroy() override;
};

}  // namespace railhop
