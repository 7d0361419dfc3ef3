#include "stations/my_passengers.h"

#include "platform/anim/animator.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/collider.h"

namespace railhop {

void myPassengers::GoToTrain(Transform*, SitManager*) {}
void myPassengers::Exit() {}
void myPassengers::throwThisPassenger(bool) {}
void myPassengers::startAngry() {}
void myPassengers::startWave() {}
void myPassengers::startWin() {}
void myPassengers::startSit() {}
void myPassengers::startFloating(float) {}
void myPassengers::startIdle() {}
void myPassengers::sitToJump() {}
void myPassengers::setBendFloat(float) {}
void myPassengers::startWalk() {}
void myPassengers::parentNull() {}
void myPassengers::resetEmoji() {}
void myPassengers::start() {}
void myPassengers::Ragdoll(bool) {}
void myPassengers::crossFade(const char*, float) {}

void myPassengers::describe(TypeBuilder<myPassengers>& t) {
    t.field("PassengerMode", &myPassengers::PassengerMode);
    t.field("pos", &myPassengers::pos);
    t.field("rot", &myPassengers::rot);
    t.field("parent", &myPassengers::parent);
    t.field("currentDoor", &myPassengers::currentDoor);
    t.field("angryEmoji", &myPassengers::angryEmoji);
    t.op("Exit", &myPassengers::Exit);
    t.op("throwThisPassenger", &myPassengers::throwThisPassenger);
    t.op("startAngry", &myPassengers::startAngry);
    t.op("startWave", &myPassengers::startWave);
    t.op("startWin", &myPassengers::startWin);
    t.op("startSit", &myPassengers::startSit);
    t.op("startFloating", &myPassengers::startFloating);
    t.op("startIdle", &myPassengers::startIdle);
    t.op("sitToJump", &myPassengers::sitToJump);
    t.op("setBendFloat", &myPassengers::setBendFloat);
    t.op("startWalk", &myPassengers::startWalk);
    t.op("parentNull", &myPassengers::parentNull);
    t.op("resetEmoji", &myPassengers::resetEmoji);
}

}  // namespace railhop
