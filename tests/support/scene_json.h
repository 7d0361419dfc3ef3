#pragma once
// Editing a scene's JSON before a test loads it: find an object or one of its components by id,
// drop objects or components. Each throws (failing the test) when what it looks for is not there.
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "platform/core/types.h"

namespace railhop {

/// The object entry with `id`.
inline Json& objectIn(Json& scene, const std::string& id) {
    for (Json& o : scene["objects"])
        if (o["id"] == id) return o;
    throw std::runtime_error("the scene has no object " + id);
}

/// The entry of the component of `type` on object `id`.
inline Json& componentIn(Json& scene, const std::string& id, const std::string& type) {
    for (Json& c : objectIn(scene, id)["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("object " + id + " has no " + type);
}

/// Drops the objects with these ids.
inline void removeObjects(Json& scene, std::initializer_list<std::string> ids) {
    for (const std::string& id : ids) {
        Json& objects = scene["objects"];
        bool found = false;
        for (auto it = objects.begin(); it != objects.end(); ++it)
            if ((*it)["id"] == id) {
                objects.erase(it);
                found = true;
                break;
            }
        if (!found) throw std::runtime_error("the scene has no object " + id + " to remove");
    }
}

/// Drops the component of `type` from object `id`.
inline void removeComponent(Json& scene, const std::string& id, const std::string& type) {
    Json& components = objectIn(scene, id)["components"];
    for (auto it = components.begin(); it != components.end(); ++it)
        if ((*it)["type"] == type) {
            components.erase(it);
            return;
        }
    throw std::runtime_error("object " + id + " has no " + type + " to remove");
}

}  // namespace railhop
