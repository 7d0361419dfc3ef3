#pragma once
// PhysicsField<T>: a scene field of a physics component whose writes physics hears of, so that
// it never polls components for changes. It reads and assigns like the plain value:
//     collider.isTrigger = true;          if (collider.isTrigger) ...
//     box.size = {2, 2, 4};               Vec3 half = box.size.value() * 0.5f;
// (templates such as glm's functions need .value(), since they do not see the conversion).
// The source files that describe such fields include physics/physics_field_codec.h.
#include <utility>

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

}  // namespace railhop
