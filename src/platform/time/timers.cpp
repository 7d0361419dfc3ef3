/*
 * Keeps delayed and repeating calls in a heap ordered by due time. Scheduling pushes an entry, and
 * each pass pops the due ones and runs them, pushing repeating ones back with a new sequence
 * number. Cancelling only marks entries; a pass discards marked ones when they reach the top.
 */
#include "platform/time/timers.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/time/clock.h"

namespace railhop {

// The comparison is reversed because the standard heap functions put the greatest element in
// front: here that is the earliest due, then the lowest sequence.
bool Timers::later(const Entry& a, const Entry& b) {
    if (a.due != b.due) return a.due > b.due;
    return a.sequence > b.sequence;
}

void Timers::push(Entry entry) {
    heap_.push_back(std::move(entry));
    std::push_heap(heap_.begin(), heap_.end(), later);
}

// Room for the calls a level keeps pending at once, so that scheduling does not grow the list.
Timers::Timers() { heap_.reserve(64); }

void Timers::schedule(OwnerId owner, std::string_view name, double due, double period, std::function<void()> call) {
    // Checked before the copy below, which would otherwise overrun the fixed array.
    if (name.size() > kMaxNameLength)
        throw std::invalid_argument("timer name \"" + std::string(name) + "\" is longer than " +
                                    std::to_string(kMaxNameLength) + " characters");
    Entry e;
    e.due = due;
    e.sequence = nextSequence_++;
    e.owner = owner;
    e.period = period > 0.0 ? period : 0.0;
    name.copy(e.name.chars.data(), name.size());
    e.name.size = static_cast<std::uint8_t>(name.size());
    e.call = std::move(call);
    push(std::move(e));
}

void Timers::cancelAll(OwnerId owner) {
    // Setting the flag leaves due and sequence alone, so the heap order stays valid.
    for (auto& e : heap_)
        if (e.owner == owner) e.cancelled = true;
    // The running call has already left the heap, so this flag is what stops it from being queued
    // again.
    if (running_ == owner && owner != 0) runningCancelled_ = true;
}

void Timers::cancel(OwnerId owner, std::string_view name) {
    for (auto& e : heap_)
        if (e.owner == owner && e.name.view() == name) e.cancelled = true;
    if (running_ == owner && owner != 0 && runningName_ && runningName_->view() == name) runningCancelled_ = true;
}

bool Timers::isPending(OwnerId owner, std::string_view name) const {
    return std::any_of(heap_.begin(), heap_.end(),
                       [&](const Entry& e) { return !e.cancelled && e.owner == owner && e.name.view() == name; });
}

bool Timers::isPending(OwnerId owner) const {
    return std::any_of(heap_.begin(), heap_.end(), [&](const Entry& e) { return !e.cancelled && e.owner == owner; });
}

std::size_t Timers::pendingCount() const {
    return static_cast<std::size_t>(
        std::count_if(heap_.begin(), heap_.end(), [](const Entry& e) { return !e.cancelled; }));
}

void Timers::runDue(double now) {
    // Calls queued during this pass get numbers from here on, so a repeating call runs at most
    // once per pass.
    const std::uint64_t passStart = nextSequence_;
    while (!heap_.empty()) {
        Entry& top = heap_.front();
        if (top.cancelled) {
            std::pop_heap(heap_.begin(), heap_.end(), later);
            heap_.pop_back();
            continue;
        }
        if (top.due > now + kTimeEpsilon || top.sequence >= passStart) break;
        std::pop_heap(heap_.begin(), heap_.end(), later);
        // Moved to a local because the call may schedule others and reallocate the heap;
        // runningName_ points into it.
        Entry entry = std::move(heap_.back());
        heap_.pop_back();

        running_ = entry.owner;
        runningName_ = &entry.name;
        runningCancelled_ = false;
        entry.call();
        running_ = 0;
        runningName_ = nullptr;
        // A repeating call goes back in unless its owner cancelled its calls while it ran.
        if (entry.period > 0.0 && !runningCancelled_) {
            // Counts from the planned time, not from now: due 1.0 with period 0.5, run at 1.2, is
            // next due at 1.5.
            entry.due += entry.period;
            entry.sequence = nextSequence_++;
            push(std::move(entry));
        }
    }
}

void Timers::clear() {
    heap_.clear();
}

}  // namespace railhop
