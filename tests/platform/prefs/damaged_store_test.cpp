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

// The -wal file of a store with 4096-byte pages: a header, then frames of a header and a page.
constexpr std::size_t kLogHeader = 32;
constexpr std::size_t kLogFrame = 24 + 4096;

std::string junk(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

// A healthy store with some keys (`base` = 1 among them), closed (so its log is folded
// into the file).
void writeRealStore(const TempDir& dir) {
    std::ostringstream err;
    auto store = PrefStore::open(dir.path(), err);
    store->setInt("base", 1);
    for (int i = 0; i < 1000; ++i) store->setInt("key" + std::to_string(i), i);
    store->setFloat("_TrainSpeed", 9.0f);
}

void runSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A healthy store holding `base` = 1, and rows log0..log(n-1) committed one by one into
// its -wal only, left on disk as a killed game leaves it.
void storeWithLog(const TempDir& dir, int frames) {
    {
        std::ostringstream err;
        PrefStore::open(dir.path(), err)->setInt("base", 1);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storePath(dir).c_str(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (int i = 0; i < frames; ++i) {
        const std::string sql = "INSERT INTO progress VALUES ('log" + std::to_string(i) + "', 'int', " +
                                std::to_string(i) + ")";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    sqlite3_close(db);
    ASSERT_EQ(readBytes(storePath(dir) + "-wal").size(), frames == 0 ? 0 : kLogHeader + frames * kLogFrame);
}

// Flips one byte in the page of log frame `frame` (0-based).
void damageLogFrame(const TempDir& dir, int frame) {
    std::string log = readBytes(storePath(dir) + "-wal");
    log[kLogHeader + frame * kLogFrame + 24 + 100] ^= 0x5a;
    writeBytes(storePath(dir) + "-wal", log);
}

// A store whose rows break its own table's checks, as an outside tool can leave them.
void storeWithRow(const TempDir& dir, const std::string& row) {
    writeRealStore(dir);
    const std::string sql = "PRAGMA ignore_check_constraints = ON; INSERT OR REPLACE INTO progress VALUES " + row;
    runSql(storePath(dir), sql.c_str());
}

// Our layout with one more thing in the schema.
void storeWithExtra(const TempDir& dir, const char* sql) {
    writeRealStore(dir);
    runSql(storePath(dir), sql);
}

// Our table's columns with something of its definition missing or changed.
void storeWithTable(const TempDir& dir, const std::string& table) {
    runSql(storePath(dir), (table + "; PRAGMA user_version = 1;").c_str());
}

// How a damaged store ends: moved aside and started afresh, its log copied aside before
// the store is opened, or the damaged key repaired by the game's next write.
enum class Ending { MovedAside, LogCopied, KeyRepaired };

struct DamageCase {
    const char* name;
    std::function<void(const TempDir&)> damage;
    Ending ending;
    const char* message;            // part of the one line that reports it
    PrefType readAs = PrefType::Int;  // KeyRepaired: how the game reads the damaged key
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedStore : public ::testing::TestWithParam<DamageCase> {};

// One line names the file and what is wrong, nothing the file held is lost (the damaged
// copy is byte for byte the original), the game starts on its defaults, and what it saves
// next is there on the next launch, which opens without a word.
TEST_P(DamagedStore, EndsSavedAsideOrRepairedWithOneLine) {
    const DamageCase& c = GetParam();
    TempDir dir;
    c.damage(dir);
    const std::string path = storePath(dir);
    const std::string before = readBytes(path);
    const std::string logBefore = readBytes(path + "-wal");
    const bool readsFloat = c.readAs == PrefType::Float;

    std::ostringstream err;
    {
        auto store = PrefStore::open(dir.path(), err);
        ASSERT_TRUE(store->persistent()) << err.str();
        if (c.ending == Ending::MovedAside) {
            EXPECT_TRUE(store->entries().empty());
        } else {
            EXPECT_EQ(store->getInt("base", 0), 1) << "the file's other rows were lost";
        }
        if (readsFloat) {
            EXPECT_EQ(store->getFloat("_TrainSpeed", 9.0f), 9.0f);
            EXPECT_EQ(store->getFloat("_TrainSpeed", 9.0f), 9.0f);  // reported once only
            EXPECT_TRUE(store->setFloat("_TrainSpeed", 12.5f));
        } else {
            EXPECT_EQ(store->getInt("_Money", 10), 10);
            EXPECT_EQ(store->getInt("_Money", 10), 10);
            EXPECT_TRUE(store->setInt("_Money", 11));
        }
    }
    EXPECT_EQ(countLines(err.str()), 1) << err.str();
    EXPECT_NE(err.str().find(path), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    switch (c.ending) {
        case Ending::MovedAside:
            EXPECT_TRUE(readBytes(path + ".damaged-1") == before) << "the file moved aside differs from the damaged one";
            EXPECT_NE(err.str().find(path + ".damaged-1"), std::string::npos) << err.str();
            break;
        case Ending::LogCopied:
            EXPECT_TRUE(readBytes(path + "-wal.damaged-1") == logBefore) << "the log copy differs from the damaged log";
            EXPECT_NE(err.str().find(path + "-wal.damaged-1"), std::string::npos) << err.str();
            break;
        case Ending::KeyRepaired:
            EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1"));
            break;
    }

    std::ostringstream again;
    auto store = PrefStore::open(dir.path(), again);
    if (readsFloat)
        EXPECT_EQ(store->getFloat("_TrainSpeed", 9.0f), 12.5f);
    else
        EXPECT_EQ(store->getInt("_Money", 10), 11);
    store->entries();
    EXPECT_EQ(again.str(), "");
}

const char* const kOurColumnsNoChecks = "CREATE TABLE progress (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                                        "value NOT NULL) WITHOUT ROWID";

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedStore,
    ::testing::Values(
        DamageCase{"GarbageBytes", [](const TempDir& d) { writeBytes(storePath(d), junk(8192, 1)); },
                   Ending::MovedAside, "file is not a database"},
        DamageCase{"ShortTextFile", [](const TempDir& d) { writeBytes(storePath(d), "money=10\n"); },
                   Ending::MovedAside, "could not be read"},
        DamageCase{"TruncatedStore",
                   [](const TempDir& d) {
                       writeRealStore(d);
                       std::string bytes = readBytes(storePath(d));
                       writeBytes(storePath(d), bytes.substr(0, bytes.size() / 2));
                   },
                   Ending::MovedAside, "could not be read"},
        DamageCase{"OverwrittenPage",
                   [](const TempDir& d) {
                       writeRealStore(d);
                       std::string bytes = readBytes(storePath(d));
                       ASSERT_GT(bytes.size(), 3u * 4096);
                       bytes.replace(4096, 4096, junk(4096, 2));
                       writeBytes(storePath(d), bytes);
                   },
                   Ending::MovedAside, "could not be read"},
        DamageCase{"OtherTableLayout",
                   [](const TempDir& d) {
                       runSql(storePath(d), "CREATE TABLE scores (name TEXT, points INTEGER);"
                                            "INSERT INTO scores VALUES ('a', 1);");
                   },
                   Ending::MovedAside, "the table \"scores\""},
        DamageCase{"OurTableNameOtherColumns",
                   [](const TempDir& d) { storeWithTable(d, "CREATE TABLE progress (k TEXT PRIMARY KEY, v)"); },
                   Ending::MovedAside, "another layout"},
        DamageCase{"OurColumnsNoPrimaryKey",
                   [](const TempDir& d) { storeWithTable(d, "CREATE TABLE progress (key, type, value)"); },
                   Ending::MovedAside, "another layout"},
        DamageCase{"OurColumnsNoChecks", [](const TempDir& d) { storeWithTable(d, kOurColumnsNoChecks); },
                   Ending::MovedAside, "another layout"},
        DamageCase{"OurColumnsWithRowid",
                   [](const TempDir& d) {
                       storeWithTable(d, "CREATE TABLE progress (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL "
                                         "CHECK (type IN ('int', 'float')), value NOT NULL)");
                   },
                   Ending::MovedAside, "another layout"},
        DamageCase{"NewerLayoutVersion",
                   [](const TempDir& d) {
                       writeRealStore(d);
                       runSql(storePath(d), "PRAGMA user_version = 2;");
                   },
                   Ending::MovedAside, "layout version 2"},
        DamageCase{"TriggerThatRaises",
                   [](const TempDir& d) {
                       storeWithExtra(d, "CREATE TRIGGER no_writes BEFORE UPDATE ON progress "
                                         "BEGIN SELECT RAISE(ABORT, 'read only'); END;");
                   },
                   Ending::MovedAside, "the trigger \"no_writes\""},
        DamageCase{"ExtraView",
                   [](const TempDir& d) { storeWithExtra(d, "CREATE VIEW money AS SELECT * FROM progress;"); },
                   Ending::MovedAside, "the view \"money\""},
        DamageCase{"ExtraIndex",
                   [](const TempDir& d) { storeWithExtra(d, "CREATE INDEX by_value ON progress (value);"); },
                   Ending::MovedAside, "the index \"by_value\""},
        DamageCase{"ExtraTable",
                   [](const TempDir& d) { storeWithExtra(d, "CREATE TABLE notes (text);"); },
                   Ending::MovedAside, "the table \"notes\""},
        DamageCase{"GarbageLog",
                   [](const TempDir& d) {
                       storeWithLog(d, 0);
                       writeBytes(storePath(d) + "-wal", junk(8192, 5));
                   },
                   Ending::LogCopied, "not a write-ahead log"},
        DamageCase{"ShortLog",
                   [](const TempDir& d) {
                       storeWithLog(d, 0);
                       writeBytes(storePath(d) + "-wal", "wal bytes");
                   },
                   Ending::LogCopied, "shorter than a log header"},
        DamageCase{"LogFrameDamagedBeforeLaterCommits",
                   [](const TempDir& d) {
                       storeWithLog(d, 5);
                       damageLogFrame(d, 1);
                   },
                   Ending::LogCopied, "frame 2 of 5 does not check out"},
        DamageCase{"FloatWhereTheGameReadsAnInt",
                   [](const TempDir& d) { storeWithRow(d, "('_Money', 'float', 250.5)"); }, Ending::KeyRepaired,
                   "\"_Money\" in "},
        DamageCase{"IntWhereTheGameReadsAFloat",
                   [](const TempDir& d) { storeWithRow(d, "('_TrainSpeed', 'int', 12)"); }, Ending::KeyRepaired,
                   "is stored as int, but the game reads it as float", PrefType::Float},
        DamageCase{"UnknownTypeName", [](const TempDir& d) { storeWithRow(d, "('_Money', 'text', 'lots')"); },
                   Ending::KeyRepaired, "stored with the type \"text\""},
        DamageCase{"IntRowHoldingAReal", [](const TempDir& d) { storeWithRow(d, "('_Money', 'int', 2.5)"); },
                   Ending::KeyRepaired, "stored as int but its value is real"},
        DamageCase{"IntBeyondTheIntRange",
                   [](const TempDir& d) { storeWithRow(d, "('_Money', 'int', 1099511627776)"); }, Ending::KeyRepaired,
                   "its value 1099511627776 is out of range"},
        DamageCase{"FloatBeyondTheFloatRange",
                   [](const TempDir& d) { storeWithRow(d, "('_TrainSpeed', 'float', 1e300)"); },
                   Ending::KeyRepaired, "is out of range", PrefType::Float}),
    [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

// Logs a killed or busy game leaves behind are not damage: they open without a word and
// keep every committed row. A torn last frame is a write that had not returned.
TEST(LogsThatCheckOut, OpenSilentlyWithEveryCommit) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> make;
        int committed;  // log rows that must be there
    };
    const Case cases[] = {
        {"EmptyLog", [](const TempDir& d) { storeWithLog(d, 0); }, 0},
        {"CommitsInTheLog", [](const TempDir& d) { storeWithLog(d, 5); }, 5},
        {"TornLastFrame",
         [](const TempDir& d) {
             storeWithLog(d, 5);
             damageLogFrame(d, 4);
         },
         4},
        {"LastFrameCutShort",
         [](const TempDir& d) {
             storeWithLog(d, 5);
             const std::string log = readBytes(storePath(d) + "-wal");
             writeBytes(storePath(d) + "-wal", log.substr(0, log.size() - 1000));
         },
         4},
        {"OldFramesAfterARestart",
         [](const TempDir& d) {
             storeWithLog(d, 5);
             // Fold the log into the file, then write one row: the log starts over and its
             // first frame now lies before four frames of the previous pass.
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(storePath(d).c_str(), &db), SQLITE_OK);
             sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
             ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(FULL); UPDATE progress SET value = 2 WHERE key = 'base'",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
             ASSERT_EQ(readBytes(storePath(d) + "-wal").size(), kLogHeader + 5 * kLogFrame);
         },
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir);
        std::ostringstream err;
        auto store = PrefStore::open(dir.path(), err);
        EXPECT_EQ(err.str(), "");
        EXPECT_TRUE(store->hasKey("base"));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(store->hasKey("log" + std::to_string(i)), i < c.committed) << "log" << i;
        EXPECT_FALSE(std::filesystem::exists(storePath(dir) + "-wal.damaged-1"));
    }
}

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
    std::function<std::string(const TempDir&, std::unique_ptr<test::Blocked>&)> block;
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

    std::unique_ptr<test::Blocked> guard;
    const std::string folder = GetParam().block(dir, guard);
    if (guard && !guard->ok()) GTEST_SKIP() << "this machine cannot take these rights away";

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
                   [](const TempDir& d, std::unique_ptr<test::Blocked>& guard) {
                       guard = std::make_unique<BlockedFolder>(d / "saves", BlockedFolder::Kind::ReadOnly);
                       return d / "saves";
                   }},
        FolderCase{"UnreadableFolder",
                   [](const TempDir& d, std::unique_ptr<test::Blocked>& guard) {
                       guard = std::make_unique<BlockedFolder>(d / "saves", BlockedFolder::Kind::Unreadable);
                       return d / "saves";
                   }},
        FolderCase{"UnwritableLog",
                   [](const TempDir& d, std::unique_ptr<test::Blocked>& guard) {
                       writeBytes(d / "saves/progress.sqlite3-wal", "");
                       guard = std::make_unique<test::UnwritableFile>(d / "saves/progress.sqlite3-wal");
                       return d / "saves";
                   }},
        FolderCase{"FolderPathRunsThroughAFile",
                   [](const TempDir& d, std::unique_ptr<test::Blocked>&) {
                       writeBytes(d / "plain-file", "x");
                       return d / "plain-file/railhop";
                   }}),
    [](const ::testing::TestParamInfo<FolderCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace railhop
