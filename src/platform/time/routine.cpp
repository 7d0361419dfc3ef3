#include "platform/time/routine.h"

#include <algorithm>

#include "platform/time/clock.h"

namespace railhop {

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitSeconds wait) noexcept {
    // At time 2.0 in frame 120, a wait of 0.5 gives resumeAt 2.5 and resumeAfterFrame 120, so
    // frame 121 is the earliest that can resume it.
    resumeAt = clock->time() + wait.seconds;
    resumeAfterFrame = clock->frameCount();
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitFrame) noexcept {
    resumeAt = clock->time();
    resumeAfterFrame = clock->frameCount();
    return {};
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

Routines::~Routines() {
    clear();
}

RoutineId Routines::start(OwnerId owner, Routine routine) {
    if (!routine.handle_) return 0;
    Entry entry;
    entry.id = nextId_++;
    entry.owner = owner;
    entry.handle = std::exchange(routine.handle_, {});
    // The body is still suspended at its start, so the clock is in place before the first co_await
    // reads it.
    entry.handle.promise().clock = &clock_;
    entries_.push_back(entry);
    resume(entries_.size() - 1);
    // The local copy still holds the id, even if the routine finished and resume swept its entry.
    return entry.id;
}

void Routines::resume(std::size_t index) {
    // Resuming may start routines (growing `entries_`) but never sweeps it before we return,
    // so the index stays valid while the reference may not.
    auto handle = entries_[index].handle;
    // A count rather than a flag, because a running routine may start another and nest this call.
    ++depth_;
    handle.resume();
    --depth_;
    Entry& entry = entries_[index];
    if (handle.done()) {
        if (!entry.stopped) {
            entry.stopped = true;
            needsSweep_ = true;
        }
    } else {
        entry.resumeAt = handle.promise().resumeAt;
        entry.resumeAfterFrame = handle.promise().resumeAfterFrame;
    }
    if (depth_ == 0 && needsSweep_) sweep();
}

// A routine that stops itself runs on to its next wait or its end, since its frame cannot be
// destroyed while it executes.
void Routines::stop(RoutineId id) {
    for (auto& e : entries_) {
        if (e.id == id && !e.stopped) {
            e.stopped = true;
            needsSweep_ = true;
        }
    }
    if (depth_ == 0 && needsSweep_) sweep();
}

void Routines::stopAll(OwnerId owner) {
    for (auto& e : entries_) {
        if (e.owner == owner && !e.stopped) {
            e.stopped = true;
            needsSweep_ = true;
        }
    }
    if (depth_ == 0 && needsSweep_) sweep();
}

bool Routines::isRunning(RoutineId id) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id && !e.stopped; });
}

std::size_t Routines::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

void Routines::resumeDue() {
    const double now = clock_.time();
    const std::uint64_t frame = clock_.frameCount();
    // Routines started during this pass are past their first wait already; leave them for the next frame.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& e = entries_[i];
        if (e.stopped || e.resumeAfterFrame >= frame || e.resumeAt > now + kTimeEpsilon) continue;
        ++depth_;  // hold the sweep until the whole pass is over, so indices stay valid
        resume(i);
        --depth_;
    }
    if (needsSweep_) sweep();
}

void Routines::sweep() {
    needsSweep_ = false;
    // Destroying a frame can run destructors that stop other routines; collect first.
    std::vector<std::coroutine_handle<Routine::promise_type>>& dead = deadScratch_;
    dead.clear();
    auto it = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        if (e.stopped) dead.push_back(e.handle);
        return e.stopped;
    });
    entries_.erase(it, entries_.end());
    // A destructor may start a routine and sweep again (a nested sweep collects nothing it
    // does not destroy itself): walk a moved-out list, then give its storage back.
    std::vector<std::coroutine_handle<Routine::promise_type>> toDestroy = std::move(dead);
    for (auto h : toDestroy) h.destroy();
    toDestroy.clear();
    if (deadScratch_.capacity() < toDestroy.capacity()) deadScratch_ = std::move(toDestroy);
}

void Routines::clear() {
    for (auto& e : entries_) e.stopped = true;
    needsSweep_ = true;
    if (depth_ == 0) sweep();
}

}  // namespace railhop
