#pragma once
// A zone on the road that turns the exhaust smoke of every road car (collider tagged
// "NPCCar") entering it on or off. Fires for every car, every time.
#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace railhop {

class Collider;

class switchSmoke : public Component {
public:
    bool switchIn = false;         ///< scene value: the smoke state to set on entering cars

    void onTriggerEnter(Collider& other) override;
    static void describe(TypeBuilder<switchSmoke>& t);
};

}  // namespace railhop
