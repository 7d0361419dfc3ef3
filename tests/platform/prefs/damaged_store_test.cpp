// What opening does with a file that is not a healthy store of ours, and with a save
// folder that cannot be used.
#include <functional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/prefs/pref_store.h"
#include "prefs_test_support.h"

namespace railhop {
namespace {

using test::BlockedFolder;
using test::countLines;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

std::string storePath(const TempDir& dir) { return dir / "progress.sqlite3"; }

std::string junk(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

// A healthy store with some keys, closed (so its log is folded into the file).
void writeRealStore(const TempDir& dir) {
    std::ostringstream err;
    auto store = PrefStore::open(dir.path(), err);
    for (int i = 0; i < 1000; ++i) store->setInt("key" + std::to_string(i), i);
    store->setFloat("_TrainSpeed", 9.0f);
}

void runSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

struct DamageCase {
    const char* name;
    std::function<void(const TempDir&)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedStore : public ::testing::TestWithParam<DamageCase> {};

// The damaged file goes aside byte for byte, one line names both places, and the game
// starts again from the defaults in a fresh store that keeps new values.
TEST_P(DamagedStore, IsMovedAsideAndAFreshStoreStarts) {
    TempDir dir;
    GetParam().damage(dir);
    const std::string before = readBytes(storePath(dir));

    std::ostringstream err;
    {
        auto store = PrefStore::open(dir.path(), err);
        ASSERT_TRUE(store->persistent()) << err.str();
        EXPECT_EQ(store->getInt("_Money", 10), 10);
        EXPECT_EQ(store->getFloat("_TrainSpeed", 9.0f), 9.0f);
        EXPECT_TRUE(store->entries().empty());
        store->setInt("_Money", 11);
    }
    const std::string moved = storePath(dir) + ".damaged-1";
    EXPECT_TRUE(readBytes(moved) == before) << "the file moved aside differs from the damaged one";
    EXPECT_EQ(countLines(err.str()), 1) << err.str();
    EXPECT_NE(err.str().find(storePath(dir) + " "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(moved), std::string::npos) << err.str();

    std::ostringstream again;
    EXPECT_EQ(PrefStore::open(dir.path(), again)->getInt("_Money", 10), 11);
    EXPECT_EQ(again.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedStore,
    ::testing::Values(
        DamageCase{"GarbageBytes", [](const TempDir& d) { writeBytes(storePath(d), junk(8192, 1)); }},
        DamageCase{"ShortTextFile", [](const TempDir& d) { writeBytes(storePath(d), "money=10\n"); }},
        DamageCase{"TruncatedStore",
                   [](const TempDir& d) {
                       writeRealStore(d);
                       std::string bytes = readBytes(storePath(d));
                       writeBytes(storePath(d), bytes.substr(0, bytes.size() / 2));
                   }},
        DamageCase{"OverwrittenPage",
                   [](const TempDir& d) {
                       writeRealStore(d);
                       std::string bytes = readBytes(storePath(d));
                       ASSERT_GT(bytes.size(), 3u * 4096);
                       bytes.replace(4096, 4096, junk(4096, 2));
                       writeBytes(storePath(d), bytes);
                   }},
        DamageCase{"OtherTableLayout",
                   [](const TempDir& d) {
                       runSql(storePath(d), "CREATE TABLE scores (name TEXT, points INTEGER);"
                                            "INSERT INTO scores VALUES ('a', 1);");
                   }},
        DamageCase{"OurTableNameOtherColumns",
                   [](const TempDir& d) {
                       runSql(storePath(d), "CREATE TABLE progress (k TEXT PRIMARY KEY, v);");
                   }},
        DamageCase{"NewerLayoutVersion",
                   [](const TempDir& d) {
                       writeRealStore(d);
                       runSql(storePath(d), "PRAGMA user_version = 2;");
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

TEST(DamagedStoreFiles, LogAndIndexFilesMoveWithTheStore) {
    TempDir dir;
    writeBytes(storePath(dir), junk(4096, 3));
    writeBytes(storePath(dir) + "-wal", "wal bytes");
    writeBytes(storePath(dir) + "-shm", "shm bytes");
    std::ostringstream err;
    PrefStore::open(dir.path(), err);
    EXPECT_EQ(readBytes(storePath(dir) + ".damaged-1-wal"), "wal bytes");
    // The -shm file is only an index that any reader rebuilds, so only its move matters.
    EXPECT_TRUE(std::filesystem::exists(storePath(dir) + ".damaged-1-shm"));
    EXPECT_FALSE(std::filesystem::exists(storePath(dir) + "-wal") && readBytes(storePath(dir) + "-wal") == "wal bytes");
    EXPECT_EQ(countLines(err.str()), 1) << err.str();
}

TEST(DamagedStoreFiles, EarlierDamagedCopiesAreNeverOverwritten) {
    TempDir dir;
    writeBytes(storePath(dir) + ".damaged-1", "first");
    writeBytes(storePath(dir) + ".damaged-2-wal", "second's log");
    writeBytes(storePath(dir), junk(4096, 4));
    std::ostringstream err;
    PrefStore::open(dir.path(), err);
    EXPECT_EQ(readBytes(storePath(dir) + ".damaged-1"), "first");
    EXPECT_EQ(readBytes(storePath(dir) + ".damaged-2-wal"), "second's log");
    EXPECT_TRUE(readBytes(storePath(dir) + ".damaged-3") == junk(4096, 4));
}

// A process killed while creating the store can leave an empty file: that is a new store.
TEST(DamagedStoreFiles, EmptyFileIsAFreshStoreNotDamage) {
    TempDir dir;
    writeBytes(storePath(dir), "");
    std::ostringstream err;
    auto store = PrefStore::open(dir.path(), err);
    EXPECT_TRUE(store->persistent());
    store->setInt("_Money", 3);
    EXPECT_EQ(err.str(), "");
    EXPECT_FALSE(std::filesystem::exists(storePath(dir) + ".damaged-1"));
}

struct FolderCase {
    const char* name;
    // Makes the save folder unusable; returns the folder to open and a guard (null: skip).
    std::function<std::string(const TempDir&, std::unique_ptr<BlockedFolder>&)> block;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class UnusableFolder : public ::testing::TestWithParam<FolderCase> {};

// Nothing can be moved or created there: the game runs from memory, says so once, and
// leaves whatever file is there as it was.
TEST_P(UnusableFolder, KeepsValuesInMemoryAndTouchesNothing) {
    TempDir dir;
    const std::string saves = dir / "saves";
    std::filesystem::create_directory(saves);
    {
        std::ostringstream setup;
        PrefStore::open(saves, setup)->setInt("_Money", 77);
    }
    const std::string before = readBytes(saves + "/progress.sqlite3");

    std::unique_ptr<BlockedFolder> guard;
    const std::string folder = GetParam().block(dir, guard);
    if (guard && !guard->ok()) GTEST_SKIP() << "this machine cannot take the rights away from a folder";

    std::ostringstream err;
    auto store = PrefStore::open(folder, err);
    EXPECT_FALSE(store->persistent());
    EXPECT_EQ(countLines(err.str()), 1) << err.str();
    EXPECT_NE(err.str().find(folder), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("memory only"), std::string::npos) << err.str();
    EXPECT_EQ(store->getInt("_Money", 10), 10);
    store->setInt("_Money", 12);
    EXPECT_EQ(store->getInt("_Money", 10), 12);

    guard.reset();
    EXPECT_TRUE(readBytes(saves + "/progress.sqlite3") == before) << "the store was changed";
    EXPECT_FALSE(std::filesystem::exists(saves + "/progress.sqlite3.damaged-1"));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnusableFolder,
    ::testing::Values(
        FolderCase{"ReadOnlyFolder",
                   [](const TempDir& d, std::unique_ptr<BlockedFolder>& guard) {
                       guard = std::make_unique<BlockedFolder>(d / "saves", BlockedFolder::Kind::ReadOnly);
                       return d / "saves";
                   }},
        FolderCase{"UnreadableFolder",
                   [](const TempDir& d, std::unique_ptr<BlockedFolder>& guard) {
                       guard = std::make_unique<BlockedFolder>(d / "saves", BlockedFolder::Kind::Unreadable);
                       return d / "saves";
                   }},
        FolderCase{"FolderPathRunsThroughAFile",
                   [](const TempDir& d, std::unique_ptr<BlockedFolder>&) {
                       writeBytes(d / "plain-file", "x");
                       return d / "plain-file/railhop";
                   }}),
    [](const ::testing::TestParamInfo<FolderCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace railhop
