// The store's game operations, reopening, tools and the save folder lookup.
#include "platform/core/types.h"
#include "platform/prefs/pref_store.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "prefs_test_support.h"

namespace railhop {
namespace {

using test::TempDir;

// Runs a key and value store kept in an SQLite file through its public calls: typed writes, reads
// with a default, reopening, moving the log into the main file, listing, clearing and the two
// callbacks. Each fixture test gets a fresh folder and error stream, so no test depends on
// another, while two openings within one test reach the same file. Several tests end by comparing
// the stream with an empty string, which turns an unexpected report from the store into a failure.
// The last two tests need no fixture: they cover how the default folder is chosen and what opening
// does without one.
class PrefStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<PrefStore> open() { return PrefStore::open(dir.path(), err); }

    // Stores are locals of the test body, so they are destroyed before these members: the folder
    // goes only after its files are closed, and the stream outlives the store that was given it.
    TempDir dir;
    std::ostringstream err;
};

TEST_F(PrefStoreTest, AbsentKeysGiveTheCallersDefault) {
    auto store = open();
    // A store that fell back to memory would pass the reads below as well, so the test stops here
    // unless a file is behind it.
    ASSERT_TRUE(store->persistent()) << err.str();
    EXPECT_EQ(store->path(), dir / "progress.sqlite3");
    EXPECT_EQ(store->getInt("_Money", 10), 10);
    // A second default for the same key shows that the first read did not store its 10.
    EXPECT_EQ(store->getInt("_Money", -3), -3);
    EXPECT_EQ(store->getFloat("_TrainSpeed", 9.0f), 9.0f);
    EXPECT_FALSE(store->hasKey("_Money"));
    EXPECT_FALSE(store->hasKey("tut1"));
    EXPECT_EQ(err.str(), "");
}

TEST_F(PrefStoreTest, WrittenValuesReadBackExactly) {
    auto store = open();
    // The default of 10 used below is not in this list, so a key wrongly taken as absent cannot
    // pass for a value read back.
    const int ints[] = {0, 1, -1, 250, INT_MAX, INT_MIN};
    for (int v : ints) {
        store->setInt("_Money", v);
        EXPECT_EQ(store->getInt("_Money", 10), v);
    }
    // The comparison is exact, with no tolerance. The last value is one float step above 9, about
    // 9.00000095, so a round trip through six-digit text would return 9 and fail.
    const float floats[] = {9.0f, 9.1f, -0.5f, 1e-30f, 3.4e38f, std::nextafter(9.0f, 10.0f)};
    for (float v : floats) {
        store->setFloat("_TrainSpeed", v);
        EXPECT_EQ(store->getFloat("_TrainSpeed", 0.0f), v);
    }
    EXPECT_EQ(err.str(), "");
}

TEST_F(PrefStoreTest, PresenceDoesNotDependOnTheValue) {
    auto store = open();
    // Zero is the value most easily confused with "nothing stored"; it must still count as
    // present.
    store->setInt("tut1", 0);
    EXPECT_TRUE(store->hasKey("tut1"));
    EXPECT_FALSE(store->hasKey("tut2"));
    store->setFloat("f", 0.0f);
    EXPECT_TRUE(store->hasKey("f"));
}

TEST_F(PrefStoreTest, KeysAreDataNotSql) {
    auto store = open();
    // Pasted into the SQL text, the quote would end the string and the DELETE would empty the
    // table, so the 7 stored next would be lost.
    const std::string tricky = "x'); DELETE FROM progress; --";
    store->setInt("_Money", 7);
    store->setInt(tricky, 1);
    EXPECT_EQ(store->getInt(tricky, 0), 1);
    EXPECT_EQ(store->getInt("_Money", 0), 7);
    // Keys are compared whole, including case and embedded bytes.
    EXPECT_FALSE(store->hasKey("_money"));
    // The length of 8 keeps the zero byte and the x in the key. Cut at the zero byte it would be
    // "_Money", which exists, and the check would fail.
    EXPECT_FALSE(store->hasKey(std::string_view("_Money\0x", 8)));
    // A key that is a slice of a longer buffer uses only its own characters.
    const std::string buffer = "_MoneyAndMore";
    // The view covers "_Money" but has no terminator after its six characters; read as a C string,
    // it would look up the whole buffer.
    EXPECT_EQ(store->getInt(std::string_view(buffer).substr(0, 6), 0), 7);
}

TEST_F(PrefStoreTest, ReopeningKeepsValuesAndPresence) {
    {
        // The inner scope closes this store first, so what is read afterwards comes from the file
        // and not from its memory.
        auto store = open();
        store->setInt("_onLevel", 4);
        store->setFloat("_TrainSpeed", 11.5f);
        store->setInt("tut2", 0);
    }
    auto store = open();
    EXPECT_EQ(store->getInt("_onLevel", 1), 4);
    EXPECT_EQ(store->getFloat("_TrainSpeed", 9.0f), 11.5f);
    EXPECT_TRUE(store->hasKey("tut2"));
    EXPECT_FALSE(store->hasKey("tut1"));
    EXPECT_EQ(err.str(), "");
}

// A write must be committed when it returns, not held for later: another connection
// sees it while the writer is still open.
TEST_F(PrefStoreTest, EachWriteIsVisibleToAnotherConnectionAtOnce) {
    // Both connections are open before the first write, so the reader cannot have picked the
    // values up while opening.
    auto writer = open();
    auto reader = open();
    writer->setInt("_Money", 42);
    EXPECT_EQ(reader->getInt("_Money", 10), 42);
    writer->setFloat("_TrainSpeed", 12.0f);
    EXPECT_EQ(reader->getFloat("_TrainSpeed", 9.0f), 12.0f);
}

// Until a checkpoint the newest values live in the -wal file only; pausing the game
// must fold them into the store's file itself.
TEST_F(PrefStoreTest, PauseMovesTheLogIntoTheFile) {
    auto store = open();
    store->setInt("_Money", 99);
    // Copies the main file without its -wal and opens the copy as a store of its own, so a value
    // still in the log shows up as nullopt. The folder is declared before the store and therefore
    // removed after the store has closed.
    auto valueInMainFileOnly = [&]() -> std::optional<int> {
        TempDir copy;
        std::filesystem::copy_file(store->path(), copy / "progress.sqlite3");
        std::ostringstream copyErr;
        auto copied = PrefStore::open(copy.path(), copyErr);
        if (!copied->hasKey("_Money")) return std::nullopt;
        return copied->getInt("_Money", 0);
    };
    EXPECT_EQ(valueInMainFileOnly(), std::nullopt);

    ComponentTypes types;
    Scene scene(types);
    // False means the game resumes, which must leave the log where it is.
    store->onPause(scene, false);
    EXPECT_EQ(valueInMainFileOnly(), std::nullopt);
    store->onPause(scene, true);
    EXPECT_EQ(valueInMainFileOnly(), 99);

    // A new value is needed here, since 99 is already in the main file and would hide a sync that
    // does nothing.
    store->setInt("_Money", 100);
    store->sync();
    EXPECT_EQ(valueInMainFileOnly(), 100);
    EXPECT_EQ(err.str(), "");
}

TEST_F(PrefStoreTest, EntriesListEveryKeyWithItsTypeAndClearRemovesThem) {
    auto store = open();
    store->setInt("b", 2);
    store->setFloat("a", 1.5f);
    store->setInt("c", -1);
    const std::vector<PrefEntry> entries = store->entries();
    // Stops the test on a wrong size, because the lines below index the vector. The keys were
    // written as b, a, c and must come back sorted.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "a");
    EXPECT_EQ(entries[0].type(), PrefType::Float);
    EXPECT_EQ(std::get<float>(entries[0].value), 1.5f);
    EXPECT_EQ(entries[1].key, "b");
    // Integers are held as 64-bit values in the entry; std::get throws if the variant holds
    // another type.
    EXPECT_EQ(std::get<std::int64_t>(entries[1].value), 2);
    EXPECT_EQ(entries[2].type(), PrefType::Int);

    store->clear();
    EXPECT_TRUE(store->entries().empty());
    EXPECT_FALSE(store->hasKey("a"));
    // After a clear a key may start again with either type.
    store->setInt("a", 3);
    EXPECT_EQ(store->getInt("a", 0), 3);
    // Closes the store before opening it again. The single entry left is the new "a", so both the
    // clear and the later write reached the file.
    store.reset();
    EXPECT_EQ(open()->entries().size(), 1u);
}

TEST_F(PrefStoreTest, MemoryStoreWorksTheSameButKeepsNothing) {
    auto memory = PrefStore::inMemory(err);
    EXPECT_FALSE(memory->persistent());
    EXPECT_EQ(memory->path(), "");
    memory->setInt("_Money", 5);
    memory->setFloat("_TrainSpeed", 1.25f);
    EXPECT_EQ(memory->getInt("_Money", 10), 5);
    EXPECT_EQ(memory->getFloat("_TrainSpeed", 9.0f), 1.25f);
    memory->sync();
    // The first memory store is still alive here, so getting the default shows that two of them
    // share nothing.
    EXPECT_EQ(PrefStore::inMemory(err)->getInt("_Money", 10), 10);
    EXPECT_EQ(err.str(), "");
}

TEST_F(PrefStoreTest, TheWriteListenerHearsEveryWriteInOrder) {
    auto store = PrefStore::inMemory(err);
    std::vector<std::string> heard;
    // The key arrives as a view, so its characters are copied into a string that stays valid after
    // the call.
    store->setWriteListener([&](std::string_view key) { heard.emplace_back(key); });
    store->setInt("b", 1);
    store->setFloat("a", 2.5f);
    store->setInt("b", 3);
    (void)store->getInt("b", 0);
    (void)store->hasKey("a");
    EXPECT_EQ(heard, (std::vector<std::string>{"b", "a", "b"})) << "reads are not writes";
    // An empty function removes the listener; the write to "c" then leaves the count at 3.
    store->setWriteListener({});
    store->setInt("c", 1);
    EXPECT_EQ(heard.size(), 3u);
}

// The browser copies the store's files out in the hook: by then they must hold the change.
TEST_F(PrefStoreTest, TheFileChangedHookRunsOnceTheFilesHoldTheChange) {
    auto store = open();
    std::vector<std::optional<int>> copied;  // _Money as a copy of the folder made in the hook holds it
    store->setFileChangedHook([&] {
        TempDir copy;
        // A fresh write may still be in the log, so both files are copied; opening the copy reads
        // them together.
        for (const char* suffix : {"", "-wal"})
            if (std::filesystem::exists(store->path() + suffix))
                std::filesystem::copy_file(store->path() + suffix, copy.path() + "/progress.sqlite3" + suffix);
        std::ostringstream copyErr;
        auto reopened = PrefStore::open(copy.path(), copyErr);
        copied.push_back(reopened->hasKey("_Money") ? std::optional<int>(reopened->getInt("_Money", 0)) : std::nullopt);
    });
    store->setInt("_Money", 5);
    store->setInt("_Money", 6);
    EXPECT_FALSE(store->setFloat("_TrainSpeed", NAN)) << "a refused write changes no file";
    ComponentTypes types;
    Scene scene(types);
    store->onPause(scene, true);  // the checkpoint rewrites the file
    store->clear();
    // The two writes give 5 and 6, the refused NaN adds nothing, the pause gives 6 again, and the
    // clear leaves no key.
    EXPECT_EQ(copied, (std::vector<std::optional<int>>{5, 6, 6, std::nullopt}));

    auto memory = PrefStore::inMemory(err);
    int calls = 0;
    memory->setFileChangedHook([&] { ++calls; });
    memory->setInt("_Money", 1);
    memory->sync();
    EXPECT_EQ(calls, 0) << "a store in memory has no files to hand over";
}

TEST_F(PrefStoreTest, OpeningCreatesMissingFolders) {
    const std::string nested = dir / "a/b/railhop";
    auto store = PrefStore::open(nested, err);
    EXPECT_TRUE(store->persistent());
    store->setInt("_coach", 2);
    EXPECT_TRUE(std::filesystem::exists(nested + "/progress.sqlite3"));
}

// Within a run the game uses each key with one type. Using it with the other is the
// game's own bug: debug builds stop; release builds say so once on the error stream and
// carry on with the default / without writing. (The file holding the other type is
// damage instead, see damaged_store_test.cpp.)
TEST_F(PrefStoreTest, UsingAKeyWithBothTypesInOneRunIsMisuse) {
#ifndef NDEBUG
    // In this style the child process runs the test again from its start, with its own folder, up
    // to the statement that must die.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Death tests match the child's stderr, so the message has to go there and not into the
    // fixture's string stream.
    auto store = PrefStore::open(dir.path(), std::cerr);
    store->setInt("_Money", 10);
    // A read alone fixes the type of a key, even one that was never written.
    store->getFloat("_TrainSpeed", 9.0f);
    EXPECT_DEATH(store->getFloat("_Money", 0.0f), "\"_Money\" was used as int and then as float");
    EXPECT_DEATH(store->setFloat("_Money", 1.0f), "\"_Money\" was used as int and then as float");
    EXPECT_DEATH(store->getInt("_TrainSpeed", 0), "\"_TrainSpeed\" was used as float and then as int");
    EXPECT_DEATH(store->setInt("_TrainSpeed", 1), "\"_TrainSpeed\" was used as float and then as int");
    // The failing calls ran in child processes, so this store still holds its 10.
    EXPECT_EQ(store->getInt("_Money", 0), 10);
#else
    auto store = open();
    store->setInt("_Money", 10);
    EXPECT_EQ(store->getFloat("_Money", 3.0f), 3.0f);
    EXPECT_FALSE(store->setFloat("_Money", 1.0f));
    EXPECT_EQ(store->getInt("_Money", 0), 10);
    EXPECT_EQ(test::countLines(err.str()), 2);
#endif
}

// Sets a variable for one scope, or unsets it when the value is null, and then restores the former
// state, including "not set". The old value is copied, since setenv may invalidate the pointer
// from getenv. The name is kept as a pointer and must outlive the guard.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultSaveDir, FollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // An absolute XDG path wins; an unset, empty or relative one falls back to HOME. If HOME is no
    // absolute path either, the result is empty.
    const Case cases[] = {
        {"/data", "/home/p", "/data/railhop"},
        {nullptr, "/home/p", "/home/p/.local/share/railhop"},
        {"", "/home/p", "/home/p/.local/share/railhop"},
        {"relative/data", "/home/p", "/home/p/.local/share/railhop"},  // XDG paths must be absolute
        {nullptr, nullptr, ""},
        {nullptr, "not/absolute", ""},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        // Null must be replaced before printing, as streaming a null char pointer is undefined.
        EXPECT_EQ(defaultSaveDir(), c.expected) << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)")
                                                << " HOME=" << (c.home ? c.home : "(unset)");
    }
}

TEST(PrefStoreOpen, NoKnownFolderKeepsValuesInMemory) {
    std::ostringstream err;
    // The empty path is what defaultSaveDir returns when it finds no usable folder, so the two
    // results fit together.
    auto store = PrefStore::open("", err);
    EXPECT_FALSE(store->persistent());
    EXPECT_EQ(test::countLines(err.str()), 1);
    EXPECT_NE(err.str().find("memory only"), std::string::npos);
}

}  // namespace
}  // namespace railhop
