// Writes that cannot reach the file: they say so, the run goes on with the value in
// memory, and the file keeps what it had.
#include <chrono>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/prefs/pref_store.h"
#include "prefs_test_support.h"

namespace railhop {
namespace {

using test::countLines;
using test::OtherConnection;
using test::TempDir;

/// A way to make the store's writes fail from outside, and to undo it.
struct FaultCase {
    const char* name;
    const char* start;  // run on the other connection to make writes fail
    const char* end;    // and to let them through again
    const char* reason;
};

const FaultCase kFaults[] = {
    {"LockHeldByAnotherProcess", "BEGIN IMMEDIATE", "COMMIT", "database is locked"},
    {"TriggerThatRaises",
     "CREATE TRIGGER no_update BEFORE UPDATE ON progress BEGIN SELECT RAISE(ABORT, 'writes are off'); END;"
     "CREATE TRIGGER no_insert BEFORE INSERT ON progress BEGIN SELECT RAISE(ABORT, 'writes are off'); END;",
     "DROP TRIGGER no_update; DROP TRIGGER no_insert;", "writes are off"},
};

TEST(PrefStoreWriteFailure, IsReportedOnceAndTheRunGoesOnInMemory) {
    for (const FaultCase& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        TempDir dir;
        std::ostringstream err;
        auto store = PrefStore::open(dir.path(), err);
        ASSERT_TRUE(store->setInt("_Money", 10));
        ASSERT_TRUE(store->setInt("_coach", 1));
        OtherConnection other(store->path());
        other.run(fault.start);

        EXPECT_FALSE(store->setInt("_Money", 20));
        EXPECT_FALSE(store->setInt("_Money", 30));
        EXPECT_FALSE(store->setInt("tut1", 0));
        EXPECT_EQ(store->getInt("_Money", 0), 30) << "the run lost the value it saved";
        EXPECT_TRUE(store->hasKey("tut1"));
        EXPECT_EQ(store->getInt("_coach", 0), 1);
        EXPECT_EQ(countLines(err.str()), 2) << "one line per key: " << err.str();
        EXPECT_NE(err.str().find("cannot save \"_Money\" in " + store->path() + " (" + fault.reason + ")"),
                  std::string::npos)
            << err.str();
        EXPECT_NE(err.str().find("in memory"), std::string::npos) << err.str();
        EXPECT_EQ(other.value("_Money"), "10") << "the file changed";

        // Once writes go through again, the next write of the key reaches the file.
        other.run(fault.end);
        EXPECT_TRUE(store->setInt("_Money", 40));
        EXPECT_EQ(other.value("_Money"), "40");
    }
}

// Another process holding the lock for a moment is waited for, not a failure.
TEST(PrefStoreWriteFailure, ABriefLockIsWaitedFor) {
    TempDir dir;
    std::ostringstream err;
    auto store = PrefStore::open(dir.path(), err);
    std::promise<void> locked;
    std::thread holder([&, path = store->path()] {
        OtherConnection other(path);
        other.run("BEGIN IMMEDIATE");
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(PrefStore::kLockWaitMilliseconds / 5));
        other.run("COMMIT");
    });
    locked.get_future().wait();
    EXPECT_TRUE(store->setInt("_Money", 15));
    holder.join();
    EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace railhop
