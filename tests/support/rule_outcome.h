#pragma once
// The one check every scene-rule table makes: a sound entry validates clean, a broken one
// gives exactly one message that contains the expected words.
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace railhop {

/// `expected` null: no problem may be reported; otherwise exactly one message containing it.
inline void expectRuleOutcome(const std::vector<std::string>& errors, const char* expected) {
    const std::string first = errors.empty() ? std::string("(no message)") : errors.front();
    if (!expected) {
        EXPECT_TRUE(errors.empty()) << first;
        return;
    }
    ASSERT_EQ(errors.size(), 1u) << first;
    EXPECT_NE(errors[0].find(expected), std::string::npos) << errors[0];
}

}  // namespace railhop
