#pragma once
// Stepwise routines: C++20 coroutines that wait on game time.
//
//   Routine blink(Image& image) {
//       for (;;) {
//           image.setEnabled(false);
//           co_await WaitSeconds{0.3};
//           image.setEnabled(true);
//           co_await WaitFrame{};
//       }
//   }
//   RoutineId id = component.startRoutine(blink(image));
//
// A started routine runs at once, inside the start call, up to its first wait.
// `WaitSeconds{s}` resumes on the first later frame whose game time has reached the
// start of the wait plus s (so `WaitSeconds{0}` resumes on the next frame);
// `WaitFrame{}` resumes on the next frame. A stopped routine never resumes: its
// coroutine frame is destroyed, running the destructors of its locals. Frames come from the
// recycled blocks (platform/memory/block_recycler.h): routines started while a level runs
// reuse the frames of those that ended.
#include "platform/time/coroutine_support.h"
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "platform/memory/block_recycler.h"
#include "platform/time/timers.h"

namespace railhop {

class GameClock;
class Routines;

/// Waits `seconds` of game time.
struct WaitSeconds {
    double seconds = 0.0;
};
/// Waits until the next frame.
struct WaitFrame {};

/// The return type of a routine. Move-only; hand it to `Routines::start` (or a component's `startRoutine`).
class Routine {
public:
    struct promise_type {
        static void* operator new(std::size_t size) { return recycled::allocate(size); }
        static void operator delete(void* frame) noexcept { recycled::release(frame); }

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }

        struct Awaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitSeconds wait) noexcept;
        Awaiter await_transform(WaitFrame wait) noexcept;

        const GameClock* clock = nullptr;
        double resumeAt = 0.0;               // game time at which the wait ends
        std::uint64_t resumeAfterFrame = 0;  // the wait ends only in a later frame than this
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

private:
    friend class Routines;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

/// Identifies one started routine; 0 is none. Ids are never reused.
using RoutineId = std::uint64_t;

/// Runs the routines of all owners.
class Routines {
public:
    explicit Routines(const GameClock& clock) : clock_(clock) {}
    ~Routines();
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;

    /// Starts `routine` for `owner`, runs it up to its first wait and returns its id
    /// (also when it already finished; `isRunning` then says false).
    RoutineId start(OwnerId owner, Routine routine);
    /// Stops one routine; a routine may stop itself.
    void stop(RoutineId id);
    /// Stops every routine of `owner`.
    void stopAll(OwnerId owner);
    bool isRunning(RoutineId id) const;
    std::size_t runningCount() const;

    /// Resumes every routine whose wait is over, in start order.
    void resumeDue();
    /// Stops everything.
    void clear();

private:
    struct Entry {
        RoutineId id = 0;
        OwnerId owner = 0;
        std::coroutine_handle<Routine::promise_type> handle;
        double resumeAt = 0.0;               // copied from the promise after each resume
        std::uint64_t resumeAfterFrame = 0;
        bool stopped = false;
    };
    void resume(std::size_t index);
    void sweep();

    const GameClock& clock_;
    std::vector<Entry> entries_;
    std::vector<std::coroutine_handle<Routine::promise_type>> deadScratch_;  // kept for its storage
    RoutineId nextId_ = 1;
    int depth_ = 0;          // > 0 while a routine runs; destruction waits until it suspends
    bool needsSweep_ = false;
};

}  // namespace railhop
