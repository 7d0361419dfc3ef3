#pragma once
// The headless state snapshot's sections that live components contribute.
//
// A component adds a named section once (usually in start()); the snapshot calls its writer
// when it is written, at the end of a headless run. A section whose owner has been destroyed
// is dropped silently, so a scene load leaves no stale writers behind.
//
//   scene.service<StateReport>().add(*this, "train", [this](nlohmann::ordered_json& s) {
//       s["speed"] = a;
//   });
//
// Writers run outside frames and may allocate; nothing here runs per frame.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/ref.h"
#include "platform/core/service.h"

namespace railhop {

class Component;

class StateReport : public Service {
public:
    using Writer = std::function<void(nlohmann::ordered_json& section)>;

    /// Adds the section `name`, written by `writer` while `owner` lives. Sections are written in
    /// the order added; two sections of the same name write into the same object, in that order.
    void add(Component& owner, std::string name, Writer writer);
    /// Writes every live section into `out[name]`.
    void write(nlohmann::ordered_json& out);
    /// Sections whose owner is still alive.
    std::size_t liveCount() const;

private:
    struct Section {
        Ref<Component> owner;
        std::string name;
        Writer writer;
    };
    std::vector<Section> sections_;
};

}  // namespace railhop
