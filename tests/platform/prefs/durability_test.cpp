// A write that returned survives the process being killed at any moment after it.
//
// A child process keeps saving a counter and a fuel value and tells the parent over a
// pipe each value whose save has returned. The parent kills it with SIGKILL after a delay
// drawn from a seeded sequence, then checks the store against everything acknowledged in
// all rounds so far: nothing acknowledged is missing, nothing beyond the one write in
// flight has landed, and the file is healthy.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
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

// Round n saves counter = n, then fuel = fuelFor(n), acknowledging each once its save
// returned. A writer gets the store and the value to save and returns nothing.
using Save = std::function<void(PrefStore&, AckKind, int)>;

void saveNow(PrefStore& store, AckKind kind, int n) {
    if (kind == kCounter)
        store.setInt("counter", n);
    else
        store.setFloat("fuel", fuelFor(n));
}

// A store that loses the last write: it saves the previous value and acknowledges the new
// one, as a store that acknowledged before its write was safe would.
void saveOneBehind(PrefStore& store, AckKind kind, int n) { saveNow(store, kind, n - 1); }

[[noreturn]] void runWriter(const std::string& dir, int ackFd, const Save& save) {
    ::alarm(30);  // in case the parent never kills us
    std::ostringstream err;
    auto store = PrefStore::open(dir, err);
    for (int n = store->getInt("counter", 0) + 1;; ++n) {
        for (AckKind kind : {kCounter, kFuel}) {
            save(*store, kind, n);
            const Ack ack{kind, n};
            if (::write(ackFd, &ack, sizeof ack) != sizeof ack) ::_exit(3);
        }
    }
}

// The highest counter and fuel round known to be saved: acknowledged, or found in the
// store after an earlier kill.
struct Known {
    int counter = 0;
    int fuel = 0;
};

// What is wrong with finding `counter` and `fuel` in the store when `known` was saved
// ("" when nothing is). Every state that loses no acknowledged write is fine, however the
// kills fell: e.g. a round killed between its two writes and the next one killed before
// its second write leaves counter N with fuel from round N - 2.
std::string checkFound(const Known& known, int counter, float fuel) {
    std::ostringstream problem;
    if (counter < known.counter)
        problem << "the acknowledged counter " << known.counter << " was lost (found " << counter << ")";
    else if (counter > known.counter + 1)
        problem << "counter " << counter << " landed, more than the one write in flight after " << known.counter;
    else if (fuel < fuelFor(known.fuel))
        problem << "the acknowledged fuel " << fuelFor(known.fuel) << " was lost (found " << fuel << ")";
    else if (fuel > fuelFor(counter))
        problem << "fuel " << fuel << " was saved before its counter (found counter " << counter << ")";
    return problem.str();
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

struct KillReport {
    std::vector<std::string> problems;  // one per round that found something wrong
    int acks = 0;
};

// Starts a writer and kills it `rounds` times at seeded moments, checking the store after
// each kill.
KillReport killRounds(const test::TempDir& dir, int rounds, const Save& save) {
    KillReport report;
    std::mt19937 schedule(20240611);
    // Mostly mid-loop kills, some right at start-up (while the store is opening).
    std::uniform_int_distribution<int> delayMicros(0, 25000);
    Known known;
    for (int round = 0; round < rounds; ++round) {
        const std::string where = "round " + std::to_string(round) + ": ";
        const int delay = round % 5 == 0 ? delayMicros(schedule) / 50 : delayMicros(schedule);
        int fds[2];
        if (::pipe(fds) != 0) return {{"pipe failed"}, 0};
        const pid_t child = ::fork();
        if (child < 0) return {{"fork failed"}, 0};
        if (child == 0) {
            ::close(fds[0]);
            runWriter(dir.path(), fds[1], save);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) report.problems.push_back(where + "writer ended by itself");

        Ack ack{};
        while (::read(fds[0], &ack, sizeof ack) == sizeof ack) {
            ++report.acks;
            int& field = ack.kind == kCounter ? known.counter : known.fuel;
            field = std::max(field, static_cast<int>(ack.value));
        }
        ::close(fds[0]);

        const std::string path = dir / "progress.sqlite3";
        if (std::filesystem::exists(path) && quickCheck(path) != "ok") report.problems.push_back(where + "file damaged");
        std::ostringstream err;
        auto store = PrefStore::open(dir.path(), err);
        if (!err.str().empty()) report.problems.push_back(where + err.str());
        const int counter = store->getInt("counter", 0);
        const float fuel = store->getFloat("fuel", 0.0f);
        if (const std::string problem = checkFound(known, counter, fuel); !problem.empty())
            report.problems.push_back(where + problem);
        known.counter = std::max(known.counter, counter);
        known.fuel = std::max(known.fuel, static_cast<int>(fuel * 2.0f));
    }
    return report;
}

TEST(PrefStoreDurability, AcknowledgedWritesSurviveSigkill) {
    test::TempDir dir;
    const KillReport report = killRounds(dir, 30, saveNow);
    EXPECT_TRUE(report.problems.empty()) << ::testing::PrintToString(report.problems);
    // The schedule must actually kill writers in mid-flight, not only at start-up.
    EXPECT_GT(report.acks, 100);
    EXPECT_FALSE(std::filesystem::exists(dir / "progress.sqlite3.damaged-1"));
}

// The check above is only worth something if it fails for a store that loses writes.
TEST(PrefStoreDurability, TheCheckCatchesAStoreThatDropsTheLastWrite) {
    test::TempDir dir;
    const KillReport report = killRounds(dir, 10, saveOneBehind);
    ASSERT_FALSE(report.problems.empty());
    for (const std::string& problem : report.problems) EXPECT_NE(problem.find("was lost"), std::string::npos) << problem;
}

TEST(PrefStoreDurability, CheckAcceptsEveryStateThatLosesNoAcknowledgedWrite) {
    struct Case {
        Known known;
        int counter;
        int fuelRound;
        const char* problem;  // "" when the state is fine
    };
    const Case cases[] = {
        {{5, 5}, 5, 5, ""},             // both writes of round 5 acknowledged
        {{5, 4}, 5, 4, ""},             // killed between the two writes
        {{5, 5}, 6, 5, ""},             // the write in flight landed
        {{4, 3}, 5, 3, ""},             // killed between, then killed before the second write
        {{0, 0}, 0, 0, ""},             // killed while opening
        {{5, 5}, 4, 4, "acknowledged counter 5 was lost"},
        {{5, 5}, 5, 4, "acknowledged fuel 2.5 was lost"},
        {{5, 5}, 7, 5, "more than the one write in flight"},
        {{5, 4}, 5, 6, "saved before its counter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("known " + std::to_string(c.known.counter) + "/" + std::to_string(c.known.fuel) + ", found " +
                     std::to_string(c.counter) + "/" + std::to_string(c.fuelRound));
        const std::string problem = checkFound(c.known, c.counter, fuelFor(c.fuelRound));
        if (c.problem[0] == '\0')
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

}  // namespace
}  // namespace railhop
