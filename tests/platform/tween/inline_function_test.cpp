#include "platform/tween/inline_function.h"

#include <gtest/gtest.h>

#include <memory>

#include "tween_fixture.h"

namespace railhop {
namespace {

TEST(InlineFunction, CallsMovesAndDestroysItsCapture) {
    auto token = std::make_shared<int>(41);
    InlineFunction<int(int)> f = [token](int x) { return *token + x; };
    EXPECT_EQ(token.use_count(), 2);
    EXPECT_EQ(f(1), 42);

    InlineFunction<int(int)> g = std::move(f);
    EXPECT_FALSE(f);  // a moved-from callable is empty
    EXPECT_EQ(g(2), 43);
    EXPECT_EQ(token.use_count(), 2);  // moved, not copied

    g = nullptr;
    EXPECT_FALSE(g);
    EXPECT_EQ(token.use_count(), 1);

    {
        InlineFunction<void()> h = [token] {};
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_EQ(token.use_count(), 1);  // destroyed with its owner
}

using CaptureFixture = TweenFixture;

TEST_F(CaptureFixture, AnEndedTweenLetsGoOfWhatItsCallbacksCaptured) {
    auto token = std::make_shared<int>(0);
    Tween killed = tweens.localMoveY(box, 1, 1.0).onComplete([token] {}).onUpdate([token] {});
    tweens.floatFromTo(owner, 0, 1, [token](float) {}, 0.25).onComplete([token] {});
    EXPECT_EQ(token.use_count(), 5);
    killed.kill();
    frames(1);  // the short one completes; both records go back to the pool
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
}  // namespace railhop
