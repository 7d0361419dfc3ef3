// The building blocks of scene rules: a required field, a required sibling component, and the
// object id a reference names.
#include "platform/core/entry_rules.h"
#include "platform/core/types.h"

#include <gtest/gtest.h>

namespace railhop {
namespace {

// Empty because the rules only compare its typeid; no instance is ever made.
struct Sibling {};

/// The messages `rule` reports for `entry` on an object that carries a Sibling when `withSibling`.
template <class Rule>
std::vector<std::string> reported(const Json& entry, bool withSibling, Rule rule) {
    // Static, so the address handed out by the lookup below stays valid after the call.
    static const Json siblingEntry = Json::object();
    std::vector<std::string> messages;
    // The members are filled by position: the entry, the lookup of a sibling's entry by type, and
    // the sink for messages. The last three stay empty, so a rule run through this helper must not
    // depend on them.
    const ComponentEntryCheck check{
        entry,
        [&](const std::type_index& type) { return withSibling && type == typeid(Sibling) ? &siblingEntry : nullptr; },
        [&](const std::string& message) { messages.push_back(message); },
        {}, {}, {}};
    rule(check);
    return messages;
}

TEST(EntryRules, ARequiredFieldMustBeSetToSomethingOtherThanNull) {
    const struct {
        const char* entry;
        bool reported;
    } cases[] = {{R"({"type": "T"})", true}, {R"({"type": "T", "engine": null})", true}, {R"({"type": "T", "engine": "@e"})", false}};
    for (const auto& c : cases) {
        // A missing key and an explicit null are treated alike, while a string value satisfies the
        // rule.
        const auto messages = reported(Json::parse(c.entry), false, [](const ComponentEntryCheck& check) {
            requireField(check, "engine", "names no engine");
        });
        // requireField puts the field's name in front of the text it was given.
        if (c.reported)
            EXPECT_EQ(messages, std::vector<std::string>{"field \"engine\": names no engine"}) << c.entry;
        else
            EXPECT_TRUE(messages.empty()) << c.entry;
    }
}

TEST(EntryRules, ARequiredSiblingMustBeOnTheSameObject) {
    const auto rule = [](const ComponentEntryCheck& check) { requireSibling(check, typeid(Sibling), "needs a Sibling"); };
    // Unlike the field rule, the sibling rule reports its text unchanged.
    EXPECT_EQ(reported(Json::object(), false, rule), std::vector<std::string>{"needs a Sibling"});
    EXPECT_TRUE(reported(Json::object(), true, rule).empty());
}

TEST(EntryRules, AReferenceNamesItsObjectWithOrWithoutAComponent) {
    // The id is what stands between the leading @ and the colon, if there is one; a slash belongs
    // to the id. Text without the @, empty text, numbers and null give an empty id instead of an
    // error.
    const struct {
        Json value;
        const char* id;
    } cases[] = {{"@pinA", "pinA"}, {"@pinA:pinAnim", "pinA"}, {"@platform1/stop:BoxCollider", "platform1/stop"},
                 {"pinA", ""},      {"", ""},                {3, ""},
                 {nullptr, ""}};
    for (const auto& c : cases) EXPECT_EQ(referencedId(c.value), c.id) << c.value.dump();
}

}  // namespace
}  // namespace railhop
