#pragma once
// PhysicsField<T>: a scene field of a physics component whose writes physics hears of, so that
// it never polls components for changes. It reads and assigns like the plain value:
//     collider.isTrigger = true;          if (collider.isTrigger) ...
//     box.size = {2, 2, 4};               Vec3 half = box.size.value() * 0.5f;
// (templates such as glm's functions need .value(), since they do not see the conversion).
#include <utility>

#include "platform/core/types.h"

namespace railhop {

/// What a physics component does when one of its fields is written: tell its world.
class PhysicsFieldOwner {
public:
    virtual void physicsFieldChanged() = 0;

protected:
    virtual ~PhysicsFieldOwner() = default;
};

template <class T>
class PhysicsField {
public:
    PhysicsField(PhysicsFieldOwner* owner, T value) : value_(std::move(value)), owner_(owner) {}
    PhysicsField(const PhysicsField&) = delete;

    PhysicsField& operator=(const T& value) {
        value_ = value;
        owner_->physicsFieldChanged();
        return *this;
    }
    PhysicsField& operator=(const PhysicsField& other) { return *this = other.value_; }
    const T& value() const { return value_; }
    operator const T&() const { return value_; }
    friend bool operator==(const PhysicsField& a, const T& b) { return a.value_ == b; }

private:
    T value_;
    PhysicsFieldOwner* owner_;
};

/// Scene files read and write a PhysicsField like its value.
template <class T>
struct FieldCodec<PhysicsField<T>> {
    static const char* kind() { return FieldCodec<T>::kind(); }
    static void check(const Json& v, FieldChecker& c) { FieldCodec<T>::check(v, c); }
    static void read(const Json& v, PhysicsField<T>& out, const FieldReader& r) {
        T value = out.value();
        FieldCodec<T>::read(v, value, r);
        out = value;
    }
    static void copy(const PhysicsField<T>& from, PhysicsField<T>& to, const FieldRemap& m) {
        T value = to.value();
        FieldCodec<T>::copy(from.value(), value, m);
        to = value;
    }
    static Json write(const PhysicsField<T>& v) { return FieldCodec<T>::write(v.value()); }
};

}  // namespace railhop
