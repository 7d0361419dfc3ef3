#pragma once
// A scene with a tween system and one object under a moved, turned parent, so that
// world and local tweens give different numbers.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/tween/tween.h"

namespace railhop {

class TweenFixture : public ::testing::Test {
protected:
    TweenFixture() {
        parent.transform().setPosition({10, 0, 0});
        object.transform().setParent(&parent.transform(), false);
    }

    /// Runs `n` frames of `dt` seconds (0.25 keeps the sums exact in binary).
    void frames(int n, double dt = 0.25) {
        for (int i = 0; i < n; ++i) scene.step(dt);
    }

    ComponentTypes types;
    Scene scene{types};
    TweenSystem& tweens = scene.addService(std::make_unique<TweenSystem>());
    GameObject& parent = scene.createObject("parent");
    GameObject& object = scene.createObject("box");
    Transform& box = object.transform();
    /// The component that owns the value tweens, on an object of its own.
    Component& owner = scene.createObject("tween owner").addComponent<Component>();
};

}  // namespace railhop
