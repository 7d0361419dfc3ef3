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

// Forks a writer (`write(ackFd)`, which never returns), kills it with SIGKILL after
// `delayMicros` and returns what it acknowledged; `problems` gets what went wrong.
std::vector<Ack> killWriter(int delayMicros, const std::function<void(int)>& write, const std::string& where,
                            std::vector<std::string>& problems) {
    int fds[2];
    if (::pipe(fds) != 0) {
        problems.push_back(where + "pipe failed");
        return {};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        problems.push_back(where + "fork failed");
        return {};
    }
    if (child == 0) {
        ::close(fds[0]);
        ::alarm(30);  // in case the parent never kills us
        write(fds[1]);
        ::_exit(4);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) problems.push_back(where + "writer ended by itself");
    std::vector<Ack> acks;
    Ack ack{};
    while (::read(fds[0], &ack, sizeof ack) == sizeof ack) acks.push_back(ack);
    ::close(fds[0]);
    return acks;
}

// Seeded kill moments: mostly mid-loop, some right at start-up (while the store is opening).
class KillSchedule {
public:
    int next(int round) { return round % 5 == 0 ? delayMicros_(schedule_) / 50 : delayMicros_(schedule_); }

private:
    std::mt19937 schedule_{20240611};
    std::uniform_int_distribution<int> delayMicros_{0, 25000};
};

// Starts a writer and kills it `rounds` times at seeded moments, checking the store after
// each kill.
KillReport killRounds(const test::TempDir& dir, int rounds, const Save& save) {
    KillReport report;
    KillSchedule schedule;
    Known known;
    for (int round = 0; round < rounds; ++round) {
        const std::string where = "round " + std::to_string(round) + ": ";
        const auto write = [&](int ackFd) { runWriter(dir.path(), ackFd, save); };
        for (const Ack& ack : killWriter(schedule.next(round), write, where, report.problems)) {
            ++report.acks;
            int& field = ack.kind == kCounter ? known.counter : known.fuel;
            field = std::max(field, static_cast<int>(ack.value));
        }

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

namespace railhop {
namespace {

// Purchase n pays n in all (the balance goes to -n, past a 32-bit int from the start) and
// raises the level to n and its price to 10n: three keys that only make sense together.
constexpr std::int64_t kWide = std::int64_t{1} << 40;

void buyApart(PrefStore& store, int n) {
    store.setInt64("money", kWide - n);
    store.setInt("level", n);
    store.setInt("price", 10 * n);
}

void buyInOne(PrefStore& store, int n) {
    const PrefTransaction purchase(&store);
    buyApart(store, n);
}

// Kills a buyer `rounds` times; after each kill the store must hold whole purchases only,
// none of them lost once acknowledged.
std::vector<std::string> killPurchases(const test::TempDir& dir, int rounds, void (*buy)(PrefStore&, int)) {
    std::vector<std::string> problems;
    KillSchedule schedule;
    int known = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::string where = "round " + std::to_string(round) + ": ";
        const auto write = [&](int ackFd) {
            std::ostringstream err;
            auto store = PrefStore::open(dir.path(), err);
            for (int n = store->getInt("level", 0) + 1;; ++n) {
                buy(*store, n);
                const Ack ack{kCounter, n};
                if (::write(ackFd, &ack, sizeof ack) != sizeof ack) ::_exit(3);
            }
        };
        for (const Ack& ack : killWriter(schedule.next(round), write, where, problems)) known = std::max(known, ack.value);
        std::ostringstream err;
        auto store = PrefStore::open(dir.path(), err);
        const int level = store->getInt("level", 0);
        const std::int64_t money = store->getInt64("money", kWide);
        const int price = store->getInt("price", 0);
        if (money != kWide - level || price != 10 * level)
            problems.push_back(where + "half a purchase: level " + std::to_string(level) + ", money " +
                               std::to_string(money) + ", price " + std::to_string(price));
        if (level < known) problems.push_back(where + "the acknowledged purchase " + std::to_string(known) + " was lost");
        known = std::max(known, level);
    }
    return problems;
}

TEST(PrefStoreDurability, APurchaseSurvivesSigkillWholeOrNotAtAll) {
    test::TempDir dir;
    const std::vector<std::string> problems = killPurchases(dir, 30, buyInOne);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    std::ostringstream err;
    EXPECT_GT(PrefStore::open(dir.path(), err)->getInt("level", 0), 20) << "the kills fell in mid-flight";
}

// Without the transaction the same kills leave purchases half saved: the check sees it.
TEST(PrefStoreDurability, TheCheckCatchesAPurchaseSavedKeyByKey) {
    test::TempDir dir;
    const std::vector<std::string> problems = killPurchases(dir, 20, buyApart);
    ASSERT_FALSE(problems.empty());
    for (const std::string& problem : problems) EXPECT_NE(problem.find("half a purchase"), std::string::npos) << problem;
}

}  // namespace
}  // namespace railhop
