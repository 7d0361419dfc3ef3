#include "platform/physics/quiet_world.h"

#include <algorithm>

namespace railhop {

void QuietDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                                btDispatcher*) {
    // Bullet's own walk calls the near callback for every pair, and the callback then refuses
    // pairs of two sleeping or static objects; this refuses them first, in the same order.
    btBroadphasePair* pair = pairs->getOverlappingPairArrayPtr();
    const int n = pairs->getNumOverlappingPairs();
    btNearCallback nearCallback = getNearCallback();
    for (int i = 0; i < n; ++i) {
        const auto* a = static_cast<const btCollisionObject*>(pair[i].m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair[i].m_pProxy1->m_clientObject);
        if (!a->isActive() && !b->isActive()) continue;
        nearCallback(pair[i], *this, info);
    }
}

int QuietWorld::stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) {
    // The owner unparks what it woke (unparkWoken) before it steps.
    const int steps = btDiscreteDynamicsWorld::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
    parkSleepers();
    return steps;
}

void QuietWorld::removeRigidBody(btRigidBody* body) {
    std::erase(parked_, body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

void QuietWorld::reserveBodies(std::size_t count) {
    parked_.reserve(count);
    byWorldIndex_.reserve(count);
    m_nonStaticRigidBodies.reserve(static_cast<int>(count));
}

void QuietWorld::unparkWoken() {
    for (std::size_t i = 0; i < parked_.size();) {
        if (parked_[i]->isActive()) {
            m_nonStaticRigidBodies.push_back(parked_[i]);
            parked_[i] = parked_.back();
            parked_.pop_back();
        } else {
            ++i;
        }
    }
}

void QuietWorld::parkSleepers() {
    for (int i = 0; i < m_nonStaticRigidBodies.size();) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getActivationState() == ISLAND_SLEEPING && !body->isStaticOrKinematicObject()) {
            parked_.push_back(body);
            m_nonStaticRigidBodies.swap(i, m_nonStaticRigidBodies.size() - 1);
            m_nonStaticRigidBodies.pop_back();
        } else {
            ++i;
        }
    }
}

void QuietWorld::updateAabbs() {
    if (getForceUpdateAllAabbs()) return btDiscreteDynamicsWorld::updateAabbs();
    // Only awake objects get new boxes, and every awake one is in the awake list (static
    // objects are never woken). The broadphase sees them in Bullet's object order, as before.
    byWorldIndex_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->isActive()) byWorldIndex_.push_back(m_nonStaticRigidBodies[i]);
    std::sort(byWorldIndex_.begin(), byWorldIndex_.end(), [](const btRigidBody* x, const btRigidBody* y) {
        return x->getWorldArrayIndex() < y->getWorldArrayIndex();
    });
    for (btRigidBody* body : byWorldIndex_) updateSingleAabb(body);
}

void QuietWorld::saveKinematicState(btScalar timeStep) {
    // Bullet walks every object for the kinematic ones; they are all in the awake list.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

bool QuietWorld::nothingToSolve() const {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (!m_nonStaticRigidBodies[i]->isStaticOrKinematicObject()) return false;
    // A kinematic body wakes what its manifolds touch (in the island pass).
    const int manifolds = m_dispatcher1->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = m_dispatcher1->getManifoldByIndexInternal(i);
        if (m->getBody0()->isKinematicObject() || m->getBody1()->isKinematicObject()) return false;
    }
    return m_predictiveManifolds.size() == 0;
}

void QuietWorld::calculateSimulationIslands() {
    skipSolve_ = nothingToSolve();
    if (!skipSolve_) btDiscreteDynamicsWorld::calculateSimulationIslands();
}

void QuietWorld::solveConstraints(btContactSolverInfo& info) {
    if (skipSolve_) return;
    btDiscreteDynamicsWorld::solveConstraints(info);
    // The island pass may have woken sleeping bodies; they move in this step's integration.
    unparkWoken();
}

}  // namespace railhop
