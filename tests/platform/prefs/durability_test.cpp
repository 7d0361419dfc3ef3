// A write that returned survives the process being killed at any moment after it.
//
// A child process keeps saving a counter and a float and tells the parent over a pipe
// each value whose save has returned. The parent kills it with SIGKILL after a delay
// drawn from a seeded sequence, then checks the store: everything acknowledged is there,
// nothing newer than the one write in flight, and the file is healthy.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/prefs/pref_store.h"
#include "prefs_test_support.h"

namespace railhop {
namespace {

enum AckKind : std::int32_t { kCounter = 0, kFuel = 1 };

struct Ack {
    std::int32_t kind;
    std::int32_t value;
};

float fuelFor(int counter) { return static_cast<float>(counter) * 0.5f; }

// Saves counter = n, then fuel = n / 2, for n = stored + 1, + 2, ... until killed.
[[noreturn]] void runWriter(const std::string& dir, int ackFd) {
    ::alarm(30);  // in case the parent never kills us
    std::ostringstream err;
    auto store = PrefStore::open(dir, err);
    for (int n = store->getInt("counter", 0) + 1;; ++n) {
        store->setInt("counter", n);
        Ack ack{kCounter, n};
        if (::write(ackFd, &ack, sizeof ack) != sizeof ack) ::_exit(3);
        store->setFloat("fuel", fuelFor(n));
        ack = {kFuel, n};
        if (::write(ackFd, &ack, sizeof ack) != sizeof ack) ::_exit(3);
    }
}

std::string quickCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

TEST(PrefStoreDurability, AcknowledgedWritesSurviveSigkill) {
    constexpr int kRounds = 30;
    test::TempDir dir;
    std::mt19937 schedule(20240611);
    // Mostly mid-loop kills, some right at start-up (while the store is opening).
    std::uniform_int_distribution<int> delayMicros(0, 25000);

    int known = 0;  // the counter found in the store after the previous kill
    int totalAcks = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int delay = round % 5 == 0 ? delayMicros(schedule) / 50 : delayMicros(schedule);

        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            runWriter(dir.path(), fds[1]);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended by itself";

        int ackedCounter = known;
        std::optional<int> ackedFuel;
        Ack ack{};
        while (::read(fds[0], &ack, sizeof ack) == sizeof ack) {
            ++totalAcks;
            if (ack.kind == kCounter)
                ackedCounter = ack.value;
            else
                ackedFuel = ack.value;
        }
        ::close(fds[0]);

        const std::string path = dir / "progress.sqlite3";
        if (std::filesystem::exists(path)) {
            EXPECT_EQ(quickCheck(path), "ok");
        }

        std::ostringstream err;
        auto store = PrefStore::open(dir.path(), err);
        EXPECT_EQ(err.str(), "");
        const int counter = store->getInt("counter", 0);
        EXPECT_GE(counter, ackedCounter) << "an acknowledged counter was lost";
        EXPECT_LE(counter, ackedCounter + 1) << "more than the one write in flight landed";
        // Fuel n is saved after counter n and before counter n + 1.
        const float fuel = store->getFloat("fuel", 0.0f);
        const bool fuelMatches = fuel == fuelFor(counter) || fuel == fuelFor(counter - 1);
        EXPECT_TRUE(fuelMatches) << "counter " << counter << ", fuel " << fuel;
        if (ackedFuel) {
            EXPECT_GE(fuel, fuelFor(*ackedFuel)) << "an acknowledged fuel was lost";
        }
        known = counter;
    }
    // The schedule must actually kill writers in mid-flight, not only at start-up.
    EXPECT_GT(totalAcks, 100);
    EXPECT_FALSE(std::filesystem::exists(dir / "progress.sqlite3.damaged-1"));
}

}  // namespace
}  // namespace railhop
