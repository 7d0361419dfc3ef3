#pragma once
// Internal to the physics folder: Bullet's discrete world and dispatcher, made to cost nothing
// for what sleeps, with the same results bit for bit.
//   - sleeping bodies leave the list Bullet integrates, damps and deactivates every step, and
//     come back as soon as anything wakes them (a contact, a force, a teleport);
//   - a step in which nothing awake can push anything skips the island and solver passes;
//   - bounding boxes are refreshed from the awake list, not by testing every object;
//   - the narrow phase skips pairs in which neither object is awake before calling into them.
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace railhop {

class QuietDispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;
};

class QuietWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    int stepSimulation(btScalar timeStep, int maxSubSteps = 1,
                       btScalar fixedTimeStep = btScalar(1.) / btScalar(60.)) override;
    void removeRigidBody(btRigidBody* body) override;
    /// Room for `count` bodies in the lists a step fills, so that a step grows none of them.
    void reserveBodies(std::size_t count);
    void updateAabbs() override;

    /// Puts every parked body that something woke since back into the awake list; call it
    /// before stepSimulation (which unparks, on its own, only what the island pass wakes).
    void unparkWoken();
    /// The bodies Bullet steps: kinematic ones and awake dynamic ones (unordered).
    int awakeCount() const { return m_nonStaticRigidBodies.size(); }
    btRigidBody* awake(int i) const { return m_nonStaticRigidBodies[i]; }

protected:
    void saveKinematicState(btScalar timeStep) override;
    void calculateSimulationIslands() override;
    void solveConstraints(btContactSolverInfo& info) override;

private:
    // True when no awake dynamic body exists and no moving kinematic body has a contact
    // manifold: the island and solver passes would change nothing.
    bool nothingToSolve() const;
    void parkSleepers();

    std::vector<btRigidBody*> parked_;  // sleeping dynamic bodies, out of m_nonStaticRigidBodies
    std::vector<btRigidBody*> byWorldIndex_;  // scratch: awake bodies in Bullet's object order
    bool skipSolve_ = false;
};

}  // namespace railhop
