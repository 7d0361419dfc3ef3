#include "platform/anim/animator.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/time/clock.h"

namespace railhop {

void AnimatorState::describe(TypeBuilder<AnimatorState>& t) {
    t.field("name", &AnimatorState::name);
    t.field("length", &AnimatorState::length);
    t.field("loop", &AnimatorState::loop);
}

void Animator::addState(std::string name, float length, bool loop) {
    states.push_back(AnimatorState{std::move(name), length, loop});
}

// ---- Parameters

void Animator::setBool(std::string_view name, bool value) {
    if (!enabled()) return;
    for (BoolParameter& p : boolValues_)
        if (p.name == name) {
            p.value = value;
            return;
        }
    boolValues_.push_back(BoolParameter{std::string(name), value});
}

bool Animator::getBool(std::string_view name) const {
    for (const BoolParameter& p : boolValues_)
        if (p.name == name) return p.value;
    return false;
}

bool Animator::hasBool(std::string_view name) const {
    return std::any_of(boolValues_.begin(), boolValues_.end(), [&](const BoolParameter& p) { return p.name == name; });
}

void Animator::setFloat(std::string_view name, float value) {
    if (!enabled()) return;
    for (FloatParameter& p : floatValues_)
        if (p.name == name) {
            p.value = value;
            return;
        }
    floatValues_.push_back(FloatParameter{std::string(name), value});
}

float Animator::getFloat(std::string_view name) const {
    for (const FloatParameter& p : floatValues_)
        if (p.name == name) return p.value;
    return 0.0f;
}

bool Animator::hasFloat(std::string_view name) const {
    return std::any_of(floatValues_.begin(), floatValues_.end(),
                       [&](const FloatParameter& p) { return p.name == name; });
}

void Animator::declareParameters() {
    for (const std::string& name : bools)
        if (!hasBool(name)) boolValues_.push_back(BoolParameter{name, false});
    for (const std::string& name : floats)
        if (!hasFloat(name)) floatValues_.push_back(FloatParameter{name, 0.0f});
}

// ---- Playback

int Animator::findState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::recordUnknown(std::string_view name) {
    lastUnknownState_.assign(name);
    ++unknownStateCount_;
}

double Animator::normalizedTimeOf(const Playback& p) const {
    if (p.state < 0) return 0.0;
    const float length = states[static_cast<std::size_t>(p.state)].length;
    if (length <= 0.0f) return 1.0;
    return p.seconds / static_cast<double>(length);
}

void Animator::enter(int state) {
    current_ = Playback{state, 0.0};
    previous_ = Playback{};
    fadeSeconds_ = 0.0;
    fadeElapsed_ = 0.0;
}

void Animator::crossFade(std::string_view state, float normalizedTransition, int layer) {
    if (!enabled()) return;
    const int target = layer == 0 ? findState(state) : -1;
    if (target < 0) {
        recordUnknown(state);
        return;
    }
    const double seconds =
        static_cast<double>(normalizedTransition) * static_cast<double>(states[static_cast<std::size_t>(target)].length);
    if (seconds <= 0.0 || current_.state < 0) {
        enter(target);
        return;
    }
    // The play-through that shows most fades out; a fade interrupted early keeps its source.
    const bool keepSource = isFading() && fadeWeight() < 0.5f;
    if (!keepSource) previous_ = current_;
    current_ = Playback{target, 0.0};
    fadeSeconds_ = seconds;
    fadeElapsed_ = 0.0;
}

void Animator::play(std::string_view state) {
    crossFade(state, 0.0f);
}

std::string_view Animator::currentState() const {
    return current_.state < 0 ? std::string_view() : std::string_view(states[static_cast<std::size_t>(current_.state)].name);
}

std::string_view Animator::previousState() const {
    return previous_.state < 0 ? std::string_view()
                               : std::string_view(states[static_cast<std::size_t>(previous_.state)].name);
}

float Animator::fadeWeight() const {
    if (!isFading() || fadeSeconds_ <= 0.0) return 1.0f;
    return static_cast<float>(std::min(fadeElapsed_ / fadeSeconds_, 1.0));
}

// ---- Lifecycle

void Animator::awake() {
    declareParameters();
}

void Animator::start() {
    declareParameters();
    if (current_.state >= 0 || states.empty()) return;
    int entry = 0;
    if (!defaultState.empty()) {
        entry = findState(defaultState);
        if (entry < 0) {
            recordUnknown(defaultState);
            entry = 0;
        }
    }
    enter(entry);
}

void Animator::update() {
    const double dt = scene().time().deltaTime();
    if (current_.state >= 0) current_.seconds += dt;
    if (!isFading()) return;
    previous_.seconds += dt;
    fadeElapsed_ += dt;
    if (fadeElapsed_ + kTimeEpsilon >= fadeSeconds_) {
        previous_ = Playback{};
        fadeSeconds_ = 0.0;
        fadeElapsed_ = 0.0;
    }
}

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field("states", &Animator::states);
    t.field("defaultState", &Animator::defaultState);
    t.field("bools", &Animator::bools);
    t.field("floats", &Animator::floats);
}

void registerAnimTypes(ComponentTypes& types) {
    types.add<Animator>("Animator");
}

}  // namespace railhop
