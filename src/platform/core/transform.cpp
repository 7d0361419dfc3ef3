/*
 * Composes world poses from local ones by walking the parent links, and turns world values back
 * into local ones through the parent's inverse. No world value is cached, so a read takes time in
 * proportion to depth. Pose writes store local values and then call changed(), which bumps a
 * counter and, if the subtree holds observers, notifies them from this transform down.
 * Re-parenting also moves the count of observed transforms from the old ancestors to the new ones,
 * because notification uses that count to skip subtrees.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"

namespace railhop {

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    changed();
}

void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    changed();
}

void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    changed();
}

void Transform::setLocalPose(const Vec3& p, const Quat& q, const Vec3& s) {
    // Bit for bit: -0 and 0 (or two NaNs) are not the same pose to everything that reads it.
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (same(p, localPosition_) && same(q, localRotation_) && same(s, localScale_)) return;
    localPosition_ = p;
    // Not normalized: that could alter the bits, and the same pose passed again would then compare
    // as new.
    localRotation_ = q;
    localScale_ = s;
    changed();
}

Vec3 Transform::position() const {
    Vec3 p = localPosition_;
    // Scale, then rotate, then translate, one parent at a time: local x 1 under an unrotated
    // parent at x 10 with scale 2 gives 10 + 2 * 1 = 12.
    for (const Transform* t = parent_; t; t = t->parent_) p = t->localPosition_ + t->localRotation_ * (t->localScale_ * p);
    return p;
}

Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    return q;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
    return s;
}

namespace {
Vec3 safeDivide(const Vec3& a, const Vec3& b) {
    // An axis scaled to almost nothing cannot be inverted; it yields 0 instead of an infinity or
    // NaN that would spread into stored poses.
    auto div = [](float x, float y) { return std::fabs(y) < 1e-12f ? 0.0f : x / y; };
    return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}
}  // namespace

void Transform::setPosition(const Vec3& p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const Quat& q) {
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    // Both parts first, then one change: observers hear of the pose once.
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    changed();
}

Mat4 Transform::localToWorld() const {
    Mat4 m(1.0f);
    for (const Transform* t = this; t; t = t->parent_)
        m = glm::translate(Mat4(1.0f), t->localPosition_) * glm::mat4_cast(t->localRotation_) *
            glm::scale(Mat4(1.0f), t->localScale_) * m;
    return m;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    Vec3 p = local;
    for (const Transform* t = this; t; t = t->parent_) p = t->localPosition_ + t->localRotation_ * (t->localScale_ * p);
    return p;
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    // Undo the root's transform first, then each child's down to this one. Usual depths fit
    // the array (no allocation per frame); only very deep chains take the heap.
    constexpr std::size_t kInline = 64;
    std::array<const Transform*, kInline> inlineChain{};
    std::vector<const Transform*> deepChain;
    std::size_t depth = 0;
    for (const Transform* t = this; t; t = t->parent_) ++depth;
    const Transform** chain = inlineChain.data();
    if (depth > kInline) {
        deepChain.resize(depth);
        chain = deepChain.data();
    }
    std::size_t i = 0;
    for (const Transform* t = this; t; t = t->parent_) chain[i++] = t;
    Vec3 p = world;
    // The chain runs from this transform to the root, so counting down starts at the root.
    while (i > 0) {
        const Transform* t = chain[--i];
        // The reverse of transformPoint's step: world x 12 under a parent at 10 with scale 2 gives
        // (12 - 10) / 2 = 1.
        p = safeDivide(glm::inverse(t->localRotation_) * (p - t->localPosition_), t->localScale_);
    }
    return p;
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 dir = target - position();
    // A target at this very position gives no direction, so the rotation stays as it is.
    if (glm::length(dir) < 1e-8f) return;
    setRotation(lookRotation(dir, worldUp));
}

void Transform::setAsLastSibling() {
    if (!parent_) return;
    std::vector<Transform*>& siblings = parent_->children_;
    std::erase(siblings, this);
    siblings.push_back(this);
}

bool Transform::setParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return true;
    if (parent == this) return false;
    // Only an object with children can be an ancestor of its new parent; skipping the walk
    // otherwise keeps building a deep hierarchy linear.
    if (!children_.empty())
        for (const Transform* t = parent; t; t = t->parent_)
            if (t == this) return false;
    // A null parent compares the owner's scene with itself and passes; a parent from another scene
    // is refused.
    if (&owner_.scene() != (parent ? &parent->owner_.scene() : &owner_.scene())) return false;

    // Read before the links change, since these walk the current parents.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    // The whole subtree's count moves: with 2 observed transforms here, each old ancestor loses 2
    // and each new one gains 2.
    const int observed = static_cast<int>(observedBelow_);
    if (parent_) {
        if (observed) parent_->countObserved(-observed);
        std::erase(parent_->children_, this);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        if (observed) parent_->countObserved(observed);
    }

    if (keepWorldPose) {
        if (parent_) {
            localPosition_ = parent_->inverseTransformPoint(worldPos);
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * worldRot);
            localScale_ = safeDivide(worldScale, parent_->lossyScale());
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    changed();
    // A root has no parent to inherit from, so it is refreshed as if under an active one.
    owner_.refreshActiveInHierarchy(parent_ ? parent_->owner_.activeInHierarchy() : true);
    return true;
}

Transform* Transform::find(std::string_view name) const {
    for (Transform* c : children_)
        if (c->owner_.name() == name) return c;
    return nullptr;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    // Starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

std::uint64_t Transform::version() const {
    std::uint64_t v = 0;
    for (const Transform* t = this; t; t = t->parent_) v += t->ownVersion_;
    // Counters only grow, so a write anywhere on the chain raises the sum: 3, 1 and 0 give 4, and
    // one more write to the root gives 5.
    return v;
}

void Transform::addObserver(TransformObserver& observer) {
    // Counts observed transforms, not observers, so only the first one added here raises it.
    if (!observers_) countObserved(1);
    observer.nextObserver_ = nullptr;
    TransformObserver** tail = &observers_;
    while (*tail) tail = &(*tail)->nextObserver_;
    *tail = &observer;
}

void Transform::removeObserver(TransformObserver& observer) {
    // Walks the links rather than the nodes, so the head needs no special case; an observer not in
    // the list changes nothing.
    for (TransformObserver** link = &observers_; *link; link = &(*link)->nextObserver_)
        if (*link == &observer) {
            *link = observer.nextObserver_;
            observer.nextObserver_ = nullptr;
            if (!observers_) countObserved(-1);
            return;
        }
}

void Transform::countObserved(int delta) {
    for (Transform* t = this; t; t = t->parent_) t->observedBelow_ = static_cast<std::uint32_t>(static_cast<int>(t->observedBelow_) + delta);
}

void Transform::notifyObservers() {
    // The next link is read after the callback, which is why a callback must not alter the list.
    for (TransformObserver* o = observers_; o; o = o->nextObserver_) o->transformWritten(*this);
    for (Transform* child : children_)
        if (child->observedBelow_ != 0) child->notifyObservers();
}

std::weak_ptr<const void> aliveTokenOf(Transform* transform) {
    // A weak pointer to the scene object: it expires with the object and does not keep it alive.
    return transform->gameObject().weak_from_this();
}

}  // namespace railhop
