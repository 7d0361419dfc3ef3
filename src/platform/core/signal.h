#pragma once
// A code-level event: listeners called in the order added.
//   Signal<double> endReached;
//   endReached.add(*this, [this](double p) { onEnd(p); });   // a component listens: owned
//   auto id = endReached.add([&](double p) { ... });          // other code: unowned
//   endReached.emit(1.0);
// A listener added with an owner is dropped when that component is destroyed: it is never
// called once the owner's onDestroy has begun, so `[this]` in it is always safe. Unowned
// listeners stay until removed; their captures must outlive the signal or be removed first.
// Removing a listener (or adding one) while the signal is emitting is safe: a removed
// listener is not called again, one added during emit is first called next time.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace railhop {

template <class... Args>
class Signal {
public:
    using ListenerId = std::uint64_t;

    /// Adds a listener owned by `owner`; it goes when `owner` is destroyed. Returns its id for remove().
    ListenerId add(Component& owner, std::function<void(Args...)> listener) {
        listeners_.push_back({nextId_, Ref<Component>(&owner), std::move(listener)});
        return nextId_++;
    }
    /// Adds a listener that nothing owns (code outside components); remove it before its captures die.
    ListenerId add(std::function<void(Args...)> listener) {
        listeners_.push_back({nextId_, Ref<Component>(), std::move(listener)});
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
    /// True when no listener would be called.
    bool empty() const {
        for (const auto& l : listeners_)
            if (l.live()) return false;
        return true;
    }
    void emit(Args... args) {
        ++emitting_;
        const std::size_t count = listeners_.size();
        bool dead = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (!listeners_[i].live()) {
                dead = true;
                continue;
            }
            listeners_[i].fn(args...);
        }
        if (--emitting_ == 0 && dead) compact();
    }

private:
    struct Listener {
        ListenerId id;
        Ref<Component> owner;  // unset for unowned listeners
        std::function<void(Args...)> fn;
        bool live() const {
            if (id == 0) return false;
            if (owner.unset()) return true;
            const Component* c = owner.get();
            return c && !c->destroyed();
        }
    };
    void compact() {
        std::erase_if(listeners_, [](const Listener& l) { return !l.live(); });
    }
    std::vector<Listener> listeners_;
    ListenerId nextId_ = 1;
    int emitting_ = 0;
};

}  // namespace railhop
