#pragma once
// The pose of a scene object and its place in the object hierarchy.
//
// Local values are relative to the parent; world values are composed through the
// parents on demand (position and rotation exactly; world scale is the product of
// the local scales, which is exact unless a parent is rotated and scaled unevenly).
#include <cstdint>
#include <string_view>
#include <vector>

#include <memory>

#include "platform/core/math.h"

namespace railhop {

class GameObject;
class Transform;

/// Hears of writes to a transform's pose: its own and its parents' (a parent's write moves its
/// children). Physics observes the transforms of its colliders, so that it never polls them.
class TransformObserver {
public:
    /// `t` (the observed transform) was just written, directly or through a parent. Must not
    /// write transforms or add and remove observers.
    virtual void transformWritten(Transform& t) = 0;

protected:
    virtual ~TransformObserver() = default;

private:
    friend class Transform;
    TransformObserver* nextObserver_ = nullptr;  // the transform's list of observers
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    // Local pose.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    /// All three at once, `q` of unit length and kept as given: one change for observers, and
    /// none when the pose is already exactly this (an animation holding still moves nothing).
    void setLocalPose(const Vec3& p, const Quat& q, const Vec3& s);
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }

    // World pose.
    Vec3 position() const;
    Quat rotation() const;
    /// Product of the local scales up the hierarchy.
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }

    // Axes of the world rotation.
    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    /// Local-to-world matrix (translation, rotation, scale through all parents).
    Mat4 localToWorld() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }

    /// Turns +Z towards `target` with +Y towards `worldUp`.
    void lookAt(const Vec3& target, const Vec3& worldUp = kUp);
    /// Moves by `delta` in world axes.
    void translate(const Vec3& delta) { setPosition(position() + delta); }
    /// Rotates by Euler degrees about the local axes.
    void rotateLocal(const Vec3& degrees) { setLocalRotation(localRotation_ * quatFromEuler(degrees)); }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    /// Re-parents; with `keepWorldPose` the world position, rotation and (as far as possible)
    /// scale stay, otherwise the local values stay. A null parent makes this a root.
    /// Refuses (and returns false) to make an object its own ancestor.
    bool setParent(Transform* parent, bool keepWorldPose = true);
    const std::vector<Transform*>& children() const { return children_; }
    /// Moves this to the end of its parent's children, where the UI draws it on top of its
    /// siblings (a panel over pop-ups made after it). A root stays where it is.
    void setAsLastSibling();
    std::size_t childCount() const { return children_.size(); }
    /// Room for `count` children, for a parent that takes children while a level runs (a
    /// wagon its passengers), so that taking them allocates nothing.
    void reserveChildren(std::size_t count) { children_.reserve(count); }
    Transform* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    /// The first direct child named `name`, or null.
    Transform* find(std::string_view name) const;
    bool isChildOf(const Transform& ancestor) const;
    Transform& root();

    /// Counts writes to this transform or any parent; physics uses it to see moved colliders.
    std::uint64_t version() const;

    /// Observers hear of every later write to this transform or a parent (in the order they
    /// were added). An observer must be removed before it dies or observes another transform;
    /// a write to a transform with no observer in its subtree costs one test.
    void addObserver(TransformObserver& observer);
    void removeObserver(TransformObserver& observer);

private:
    friend class GameObject;
    friend class Scene;
    void changed() {
        ++ownVersion_;
        if (observedBelow_ != 0) notifyObservers();
    }
    void notifyObservers();
    // Adds `delta` to the count of observed transforms below this one and each ancestor.
    void countObserved(int delta);

    GameObject& owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    std::uint64_t ownVersion_ = 0;
    TransformObserver* observers_ = nullptr;  // intrusive list, see TransformObserver
    std::uint32_t observedBelow_ = 0;         // transforms with observers in this subtree, this one included
};

/// A transform lives exactly as long as its scene object.
std::weak_ptr<const void> aliveTokenOf(Transform* transform);

}  // namespace railhop
