#pragma once
// Named delayed and repeating calls, owned by components.
//
// A call is named by the operation it stands for ("deActivateShield", "getmoney"),
// so that an owner can ask whether it is pending. Scheduling the same name twice
// schedules two calls. Calls run in due order (ties in scheduling order), in game
// time; a call scheduled while due calls run waits for the next frame. Names are kept inside
// the entries (up to kMaxNameLength characters), so scheduling allocates nothing once the list
// has grown to the most calls pending at once.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace railhop {

/// Identifies the owner of calls and routines (a component's id). 0 is nobody.
using OwnerId = std::uint64_t;

class Timers {
public:
    static constexpr std::size_t kMaxNameLength = 47;

    Timers();
    /// Runs `call` once at game time `due`, or, with `period` > 0, at `due` and then every `period` seconds.
    /// A name longer than kMaxNameLength is a caller's error (std::invalid_argument).
    void schedule(OwnerId owner, std::string_view name, double due, double period, std::function<void()> call);
    /// Drops every pending call of `owner`, including the one running now if it repeats.
    void cancelAll(OwnerId owner);
    /// Drops the pending calls of `owner` named `name`.
    void cancel(OwnerId owner, std::string_view name);
    /// True while `owner` has a pending call named `name`.
    bool isPending(OwnerId owner, std::string_view name) const;
    /// True while `owner` has any pending call.
    bool isPending(OwnerId owner) const;
    /// Number of live pending calls (for tests and benchmarks).
    std::size_t pendingCount() const;

    /// Runs every call due at or before `now` that was pending when the pass began.
    void runDue(double now);
    /// Drops everything.
    void clear();

private:
    struct Name {
        std::array<char, kMaxNameLength> chars{};
        std::uint8_t size = 0;
        std::string_view view() const { return {chars.data(), size}; }
    };
    struct Entry {
        double due = 0.0;
        std::uint64_t sequence = 0;
        OwnerId owner = 0;
        double period = 0.0;
        bool cancelled = false;
        Name name;
        std::function<void()> call;
    };
    static bool later(const Entry& a, const Entry& b);
    void push(Entry entry);

    std::vector<Entry> heap_;  // min-heap on (due, sequence); cancelled entries are skipped lazily
    std::uint64_t nextSequence_ = 1;
    OwnerId running_ = 0;                   // owner of the call being run
    const Name* runningName_ = nullptr;
    bool runningCancelled_ = false;          // its owner cancelled it while it ran
};

}  // namespace railhop
