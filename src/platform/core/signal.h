#pragma once
// A code-level event: listeners added by components, called in the order added.
//   Signal<double> endReached;
//   auto id = endReached.add([this](double p) { onEnd(p); });
//   endReached.emit(1.0);
// Removing a listener (or adding one) while the signal is emitting is safe: a removed
// listener is not called again, one added during emit is first called next time.
#include <cstdint>
#include <functional>
#include <vector>

namespace railhop {

template <class... Args>
class Signal {
public:
    using ListenerId = std::uint64_t;

    ListenerId add(std::function<void(Args...)> listener) {
        listeners_.push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void remove(ListenerId id) {
        for (auto& l : listeners_)
            if (l.id == id) l.id = 0;
        if (emitting_ == 0) compact();
    }
    void clear() {
        for (auto& l : listeners_) l.id = 0;
        if (emitting_ == 0) compact();
    }
    bool empty() const {
        for (const auto& l : listeners_)
            if (l.id != 0) return false;
        return true;
    }
    void emit(Args... args) {
        ++emitting_;
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count; ++i)
            if (listeners_[i].id != 0) listeners_[i].fn(args...);
        if (--emitting_ == 0) compact();
    }

private:
    struct Listener {
        ListenerId id;
        std::function<void(Args...)> fn;
    };
    void compact() {
        std::erase_if(listeners_, [](const Listener& l) { return l.id == 0; });
    }
    std::vector<Listener> listeners_;
    ListenerId nextId_ = 1;
    int emitting_ = 0;
};

}  // namespace railhop
