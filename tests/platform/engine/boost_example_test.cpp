// The example component of docs/writing-components.md, with its test: keep the two alike.
#include <gtest/gtest.h>

#include "game_test.h"
#include "platform/core/types.h"
#include "platform/spline/spline_follower.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_tweens.h"

namespace railhop {
namespace {

/// Speeds the train up for a while when the boost button is tapped; the gauge drains meanwhile.
/// The boost ends early when the train reaches the end of its track.
class Boost : public Component {
public:
    float extraSpeed = 6.0f;         ///< units per second added while boosting; default 6
    float seconds = 2.0f;            ///< how long a boost lasts, game time; default 2
    Ref<Button> button;              ///< the boost button
    Ref<SplineFollower> follower;    ///< the train's follower
    Ref<Image> gauge;                ///< drains from full to empty during a boost

    bool boosting() const { return boosting_; }

    /// Starts a boost (bindable as "boost"); a boost already running is left alone.
    void boost() {
        if (boosting_ || !follower) return;
        boosting_ = true;
        follower->setFollowSpeed(follower->followSpeed() + extraSpeed);
        if (gauge) {
            gauge->setFillAmount(1);
            tweenFill(*this, scene().service<TweenSystem>(), *gauge, 0.0f, seconds);
        }
        invoke("endBoost", seconds, [this] { endBoost(); });
    }

    void start() override {
        // Owned subscriptions: both go when this component does.
        if (button) button->onClick.addListener(*this, [this] { boost(); });
        if (follower) follower->endReached.add(*this, [this](double) { endBoost(); });
    }

    static void describe(TypeBuilder<Boost>& t) {
        t.field("extraSpeed", &Boost::extraSpeed);
        t.field("seconds", &Boost::seconds);
        t.field("button", &Boost::button);
        t.field("follower", &Boost::follower);
        t.field("gauge", &Boost::gauge);
        t.op("boost", &Boost::boost);
    }

private:
    void endBoost() {
        if (!boosting_) return;
        boosting_ = false;
        cancelInvoke("endBoost");
        if (follower) follower->setFollowSpeed(follower->followSpeed() - extraSpeed);
    }

    bool boosting_ = false;
};

class BoostTest : public GameTest {
protected:
    BoostTest() { types().add<Boost>("Boost"); }
    void SetUp() override {
        load(R"({"objects": [
            {"id": "track", "components": [{"type": "Spline", "points": [[0, 0, 0], [0, 0, 50], [0, 0, 100]]}]},
            {"id": "train", "components": [{"type": "SplineFollower", "spline": "@track:Spline", "followSpeed": 4}]},
            {"id": "canvas", "components": [{"type": "Canvas"}]},
            {"id": "boostButton", "name": "Boost", "parent": "@canvas", "components": [
                {"type": "UiRect", "sizeDelta": [200, 200]}, {"type": "Image"}, {"type": "Button"}]},
            {"id": "gauge", "parent": "@canvas", "components": [
                {"type": "UiRect", "sizeDelta": [200, 20], "anchoredPosition": [0, 300]},
                {"type": "Image", "raycastTarget": false}]},
            {"id": "boost", "components": [{"type": "Boost", "button": "@boostButton:Button",
                "follower": "@train:SplineFollower", "gauge": "@gauge:Image"}]}
        ]})");
    }
    Boost& boost() { return component<Boost>("boost"); }
    SplineFollower& train() { return component<SplineFollower>("train"); }
};

TEST_F(BoostTest, ATapBoostsForItsSecondsWhileTheGaugeDrains) {
    tap("Boost");
    EXPECT_TRUE(boost().boosting());
    EXPECT_EQ(train().followSpeed(), 10.0f);
    simulate(1.0);
    EXPECT_NEAR(component<Image>("gauge").fillAmount(), 0.25f, 0.05f) << "out-quad: three quarters gone";
    simulate(1.0);
    EXPECT_FALSE(boost().boosting());
    EXPECT_EQ(train().followSpeed(), 4.0f);
    EXPECT_EQ(component<Image>("gauge").fillAmount(), 0.0f);
}

TEST_F(BoostTest, TheEndOfTheTrackEndsTheBoostEarly) {
    tap("Boost");
    Recorder<double>& ends = record(train().endReached);
    simulate(1.5);
    train().move(1000);  // straight to the end
    EXPECT_EQ(ends.count(), 1u);
    EXPECT_FALSE(boost().boosting());
    EXPECT_EQ(train().followSpeed(), 4.0f);
}

TEST_F(BoostTest, ADestroyedBoostHearsNothingMore) {
    scene().destroy(object("boost"));
    tap("Boost");
    simulate(3.0);
    EXPECT_EQ(train().followSpeed(), 4.0f);
}

}  // namespace
}  // namespace railhop
