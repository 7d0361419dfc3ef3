#pragma once
// A scene with only the Input service, stepped in frames of 0.1 s so script times read plainly.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"

namespace railhop::testing {

class InputTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.1;
    ComponentTypes types;
    Scene scene{types};
    Input& input = scene.addService(std::make_unique<Input>());

    void play(const std::string& script) { input.addSource(std::make_unique<InputScript>(InputScript::parse(script, "test.jsonl"))); }
    void frame() { scene.step(kFrame); }
};

}  // namespace railhop::testing
