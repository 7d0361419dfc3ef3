#pragma once
// A callable stored inside its owner, never on the heap: tween callbacks, getters and
// setters are started by the thousand (every leg of an endless chain), so they must not
// allocate. A capture larger than `Capacity` bytes is a compile error: capture a pointer
// or a Ref instead of a copy of a big object.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace railhop {

template <class Signature, std::size_t Capacity = 48>
class InlineFunction;

template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}

    /// Stores a copy (or the moved value) of `fn`; it must fit in `Capacity` bytes.
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, InlineFunction> &&
                 std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
    InlineFunction(F&& fn) {  // NOLINT: implicit on purpose, so lambdas pass straight in
        using Fn = std::decay_t<F>;
        static_assert(sizeof(Fn) <= Capacity, "callback captures too much: capture a pointer or a Ref instead");
        static_assert(alignof(Fn) <= alignof(std::max_align_t), "callback capture is over-aligned");
        static_assert(std::is_nothrow_move_constructible_v<Fn>, "callback capture must be nothrow-movable");
        ::new (static_cast<void*>(storage_)) Fn(std::forward<F>(fn));
        ops_ = &opsFor<Fn>;
    }

    InlineFunction(InlineFunction&& other) noexcept { moveFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            reset();
            moveFrom(other);
        }
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { reset(); }

    /// True when a callable is stored.
    explicit operator bool() const { return ops_ != nullptr; }
    /// Calls the stored callable; it must be set.
    R operator()(Args... args) { return ops_->invoke(storage_, std::forward<Args>(args)...); }
    /// Destroys the stored callable (and what it captured).
    void reset() {
        if (ops_) {
            ops_->destroy(storage_);
            ops_ = nullptr;
        }
    }

private:
    struct Ops {
        R (*invoke)(void*, Args&&...);
        void (*move)(void* to, void* from);
        void (*destroy)(void*);
    };
    template <class Fn>
    static constexpr Ops opsFor{
        [](void* self, Args&&... args) -> R { return (*static_cast<Fn*>(self))(std::forward<Args>(args)...); },
        [](void* to, void* from) { ::new (to) Fn(std::move(*static_cast<Fn*>(from))); },
        [](void* self) { static_cast<Fn*>(self)->~Fn(); },
    };
    void moveFrom(InlineFunction& other) noexcept {
        if (other.ops_) {
            other.ops_->move(storage_, other.storage_);
            ops_ = other.ops_;
            other.reset();
        }
    }

    alignas(std::max_align_t) unsigned char storage_[Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace railhop
