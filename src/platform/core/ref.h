#pragma once
// Checked references to scene objects and components.
//
// A `Ref<T>` reads as empty once its target has been destroyed (at the end of the
// frame in which its destroy was requested, or at a scene load). Hold refs, never
// raw pointers, in fields that outlive a frame.
#include <memory>

namespace railhop {

/// The liveness token of a target: its own weak self. Objects with no ownership of their own
/// (a transform lives inside its scene object) provide an overload.
template <class T>
std::weak_ptr<const void> aliveTokenOf(T* target) {
    return target->weak_from_this();
}

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// `target` must be owned by a scene (or be null).
    Ref(T* target) : ptr_(target) {
        if (target) alive_ = aliveTokenOf(target);
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The target, or null once it has been destroyed.
    T* get() const { return alive_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    /// True when this ref was never set, or was reset (not when its target died).
    bool unset() const { return ptr_ == nullptr; }
    void reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const void> alive_;
};

}  // namespace railhop
