#pragma once
// The one check every scene-rule table makes: a sound entry validates clean, a broken one
// gives exactly one message that contains the expected words.
#include <functional>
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

/// One row of a scene-rule table: what it shows, the scene's objects, and a part of the one
/// message expected (null: no problem).
struct RuleCase {
    const char* name;
    std::string objects;
    const char* message;
};

/// Every row's objects through `validate` (usually validateObjects with the table's fixture
/// objects in front) give the row's outcome.
inline void expectRuleCases(const std::vector<RuleCase>& cases,
                            const std::function<std::vector<std::string>(const std::string&)>& validate) {
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectRuleOutcome(validate(c.objects), c.message);
    }
}

}  // namespace railhop
