#pragma once
// Fast component kind tests for the UI's per-frame walks over object trees.
//
// A registered component carries its type record, so asking "is this an Image?" is a compare of
// type ids (and of the registered bases, for subclasses registered as `add<MyImage, Image>`),
// not a dynamic_cast. Only components of unregistered types fall back to dynamic_cast.
#include <typeindex>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/types.h"

namespace railhop::ui_detail {

template <class T>
T* as(Component* c) {
    if (const ComponentType* type = c->type()) {
        if (type->cppType == typeid(T)) return static_cast<T*>(c);
        bool derived = false;
        for (const std::type_index& base : type->bases) derived = derived || base == typeid(T);
        if (!derived) return nullptr;
    }
    return dynamic_cast<T*>(c);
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
