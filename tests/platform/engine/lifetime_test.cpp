// A copy with a Lifetime goes by itself, counted from its own start, not from the template's load.
#include <gtest/gtest.h>

#include "game_test.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace railhop {
namespace {

class LifetimeTest : public GameTest {};

TEST_F(LifetimeTest, ObjectGoesAfterItsSecondsFromItsOwnStart) {
    load(R"({"objects": [
      {"id": "shelf", "active": false},
      {"id": "confetti", "parent": "@shelf", "components": [{"type": "Lifetime", "seconds": 0.5}]}]})");
    simulate(1.0);  // inactive: not started yet, so its time has not begun
    object("shelf").setActive(true);
    simulate(0.4);
    EXPECT_NE(scene().find("confetti"), nullptr);
    simulate(0.2);
    EXPECT_EQ(scene().find("confetti"), nullptr);
}

TEST_F(LifetimeTest, ZeroOrLessGoesInTheFirstFrame) {
    load(R"({"objects": [{"id": "spark", "components": [{"type": "Lifetime", "seconds": -1}]}]})");
    frames(2);
    EXPECT_EQ(scene().find("spark"), nullptr);
}

}  // namespace
}  // namespace railhop
