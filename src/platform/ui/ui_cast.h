#pragma once
// Fast component kind tests for the UI's per-frame walks over object trees.
//
// The registry's is-a test (Component::as): a subclass that declares its base in describe
// (`t.base<Button>()`) is routed like the base.
#include <typeindex>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace railhop::ui_detail {

template <class T>
T* as(Component* c) {
    return c->as<T>();
}

/// First component of kind T on `object`, or null.
template <class T>
T* find(const GameObject& object) {
    for (Component* c : object.components())
        if (T* t = as<T>(c)) return t;
    return nullptr;
}

/// First enabled component of kind T on `object`, or null.
template <class T>
T* findEnabled(const GameObject& object) {
    for (Component* c : object.components())
        if (c->enabled())
            if (T* t = as<T>(c)) return t;
    return nullptr;
}

}  // namespace railhop::ui_detail
