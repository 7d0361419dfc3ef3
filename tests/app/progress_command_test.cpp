// `railhop progress show|set|reset` against a store in a throw-away folder, plus the
// game's key table it relies on.
#include "app/progress_command.h"

#include <sstream>

#include <gtest/gtest.h>

#include "flow/progress_keys.h"
#include "platform/prefs/pref_store.h"
#include "prefs_test_support.h"

namespace railhop {
namespace {

// Runs the progress command in-process on a temporary folder and compares its exit code and both
// output streams, gathered in a Result. Tests also open the same folder as a PrefStore, to seed
// values beforehand or to read what the command really saved. Exit code 0 means done, 1 means the
// store failed and 2 means the request itself was wrong. Expected listings are built from
// savedKeys(), so they follow the table's order and keys.
struct Result {
    int code;
    std::string out;
    std::string err;
};

class ProgressCommand : public ::testing::Test {
protected:
    Result run(const std::string& action, const std::string& key = "", const std::string& value = "") {
        std::ostringstream out, err;
        const int code = runProgressCommand(action, key, value, dir.path(), out, err);
        return {code, out.str(), err.str()};
    }
    // Opens the folder that run() works on; the store closes when the returned pointer goes away.
    // Its messages collect in storeErr over the whole test, so an empty storeErr at the end covers
    // each store opened this way.
    std::unique_ptr<PrefStore> store() { return PrefStore::open(dir.path(), storeErr); }

    test::TempDir dir;
    std::ostringstream storeErr;
};

TEST(SavedKeys, TableHoldsTheSixteenKeysWithTheirTypesAndDefaults) {
    ASSERT_EQ(savedKeys().size(), 16u);
    EXPECT_EQ(savedKeys().front().key, "_Money");
    EXPECT_EQ(savedKeys().back().key, "tut2");
    int floats = 0;
    for (const SavedKey& k : savedKeys()) {
        floats += k.type == PrefType::Float;
        // Comparing addresses demands the table's own entry, so two entries sharing a key could
        // not both pass.
        EXPECT_EQ(findSavedKey(k.key), &k);
        EXPECT_FALSE(k.meaning.empty()) << k.key;
        // Holds in both directions: tut1 and tut2 must have no default, and the other keys must
        // have one.
        EXPECT_EQ(!k.defaultValue.has_value(), k.key == "tut1" || k.key == "tut2") << k.key;
    }
    EXPECT_EQ(floats, 1);
    EXPECT_EQ(findSavedKey("_TrainSpeed")->type, PrefType::Float);
    EXPECT_EQ(findSavedKey("_TrainSpeed")->defaultValue, 9.0);
    EXPECT_EQ(findSavedKey("_CapacityForPassenger")->defaultValue, 4.0);
    // Lookup is case-sensitive: "_Money" exists, "_money" does not.
    EXPECT_EQ(findSavedKey("_money"), nullptr);
}

TEST_F(ProgressCommand, ShowListsEveryKeyInTableOrderAbsentOrWithItsValue) {
    {
        // The inner block closes this store before the command opens the folder.
        auto s = store();
        s->setInt("_Money", 250);
        s->setFloat("_TrainSpeed", 10.5f);
        s->setInt("tut1", 0);
        // A stored key outside the table must not be listed; the expected text below has no line
        // for it.
        s->setInt("not-a-game-key", 1);
    }
    const Result r = run("show");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string expected;
    for (const SavedKey& k : savedKeys()) {
        std::string value = "absent";
        if (k.key == "_Money") value = "250";
        if (k.key == "_TrainSpeed") value = "10.5";
        if (k.key == "tut1") value = "0";
        expected += std::string(k.key) + " " + value + "\n";
    }
    EXPECT_EQ(r.out, expected);
}

TEST_F(ProgressCommand, SetWritesWithTheKeysTypeFromTheTable) {
    struct Case {
        const char* key;
        const char* text;
        const char* shown;
    };
    // The integer limit depends on the key: _Money takes the largest 64-bit value, while _onLevel
    // is tried at the 32-bit maximum and refuses 99999999999 in the next test. Floats are shown in
    // short form, so 1e1 comes back as 10.
    const Case cases[] = {
        {"_Money", "250", "250"},     {"_Money", "-4", "-4"},         {"_onLevel", "2147483647", "2147483647"},
        {"tut2", "0", "0"},           {"_TrainSpeed", "9", "9"},      {"_TrainSpeed", "12.25", "12.25"},
        {"_TrainSpeed", "1e1", "10"}, {"_TrainSpeed", "0.1", "0.1"},  {"_Money", "9223372036854775807", "9223372036854775807"},
        {"_Money", "-4", "-4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        const Result r = run("set", c.key, c.text);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.key) + " " + c.shown + "\n");
        // A second command reads the value back, so the echo of `set` alone is not enough to pass.
        const std::string shown = run("show").out;
        EXPECT_NE(shown.find(std::string(c.key) + " " + c.shown + "\n"), std::string::npos) << shown;
    }
    auto s = store();
    // The last case of each key decides what is left. The float is compared exactly, so the text
    // 0.1 must have become the float nearest to it.
    EXPECT_EQ(s->getFloat("_TrainSpeed", 0.0f), 0.1f);
    EXPECT_EQ(s->getInt("_Money", 0), -4);
    EXPECT_EQ(storeErr.str(), "");
}

TEST_F(ProgressCommand, RefusesBadUsageAndWritesNothing) {
    struct Case {
        const char* action;
        const char* key;
        const char* value;
        const char* message;
    };
    // Numbers must match as a whole: leading blanks, a plus sign and trailing characters are
    // refused. 9223372036854775808 is one above the 64-bit maximum, and 1e99 is finite as a double
    // but too large for a float.
    const Case cases[] = {
        {"set", "_Money", "12x", "\"12x\" is not an int"},
        {"set", "_Money", "1.5", "\"1.5\" is not an int"},
        {"set", "_Money", " 12", "is not an int"},
        {"set", "_Money", "+12", "is not an int"},
        {"set", "_Money", "9223372036854775808", "is not an int"},
        {"set", "_onLevel", "99999999999", "is not an int"},
        {"set", "_TrainSpeed", "fast", "\"fast\" is not a float"},
        {"set", "_TrainSpeed", "9.0.0", "is not a float"},
        {"set", "_TrainSpeed", "nan", "is not a float"},
        {"set", "_TrainSpeed", "inf", "is not a float"},
        {"set", "_TrainSpeed", "1e99", "is not a float"},
        {"set", "_money", "5", "unknown key \"_money\""},
        {"set", "_Money", "", "needs a key and a value"},
        {"set", "", "", "needs a key and a value"},
        {"show", "_Money", "", "takes no key"},
        {"reset", "", "1", "takes no key"},
        {"delete", "", "", "no action \"delete\": the actions are show, set KEY VALUE and reset"},
        {"", "", "", "needs an action: show, set KEY VALUE or reset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " '" + c.key + "' '" + c.value + "'");
        const Result r = run(c.action, c.key, c.value);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Refused before the store was even opened.
    EXPECT_FALSE(std::filesystem::exists(dir / "progress.sqlite3"));
}

TEST_F(ProgressCommand, ResetRemovesEveryKey) {
    ASSERT_EQ(run("set", "_Money", "70").code, 0);
    ASSERT_EQ(run("set", "tut1", "0").code, 0);
    const Result r = run("reset");
    EXPECT_EQ(r.code, 0) << r.err;
    // Looks at the store itself, because `show` would not reveal an entry left under a key outside
    // the table.
    EXPECT_TRUE(store()->entries().empty());
    std::string allAbsent;
    for (const SavedKey& k : savedKeys()) allAbsent += std::string(k.key) + " absent\n";
    EXPECT_EQ(run("show").out, allAbsent);
}

// A write that did not reach the store (another process holds its lock past the wait)
// is an error with its reason; the store keeps the old values.
TEST_F(ProgressCommand, WritesThatFailAreErrors) {
    ASSERT_EQ(run("set", "_Money", "70").code, 0);
    test::OtherConnection other(dir / "progress.sqlite3");
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything, so the
    // command's own writes have to wait and then give up.
    other.run("BEGIN IMMEDIATE");
    // Both commands run while the list is being built, so the lock is held for each of them before
    // the first check.
    for (const Result& r : {run("set", "_Money", "80"), run("reset")}) {
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("database is locked"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("keeps"), std::string::npos) << r.err;
    }
    other.run("COMMIT");
    EXPECT_EQ(other.value("_Money"), "70");
}

TEST_F(ProgressCommand, StoreProblemsAreErrorsNotUsage) {
    // A key saved with the other type than the table's is damage that `set` repairs.
    store()->setFloat("_Money", 1.0f);
    // The temporary store above is gone by the end of its statement, so the command opens the
    // folder afresh. The repair succeeds with code 0 but still reports the old type on the error
    // stream.
    Result r = run("set", "_Money", "5");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("_Money was stored as float"), std::string::npos) << r.err;
    EXPECT_EQ(store()->getInt("_Money", 0), 5);
    EXPECT_EQ(storeErr.str(), "");

    // A save folder that cannot exist.
    test::writeBytes(dir / "plain-file", "x");
    // Calls the command directly because run() is tied to the fixture's folder. A path below a
    // regular file can never become a directory, so opening the store must fail.
    std::ostringstream out, err;
    EXPECT_EQ(runProgressCommand("show", "", "", dir / "plain-file/railhop", out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("nothing was done"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace railhop
