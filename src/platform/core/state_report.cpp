/*
 * Holds named writers tied to component lifetimes and runs them into a JSON object; entries with
 * dead owners are erased on add and write.
 */
#include "platform/core/state_report.h"

#include "platform/core/component.h"

namespace railhop {

void StateReport::add(Component& owner, std::string name, Writer writer) {
    std::erase_if(sections_, [](const Section& s) { return !s.owner; });
    sections_.push_back({Ref<Component>(&owner), std::move(name), std::move(writer)});
}

void StateReport::write(nlohmann::ordered_json& out) {
    std::erase_if(sections_, [](const Section& s) { return !s.owner; });
    for (Section& s : sections_) {
        nlohmann::ordered_json& section = out[s.name];
        // Indexing creates a missing key as null, while a repeated name finds the object an
        // earlier writer filled.
        if (section.is_null()) section = nlohmann::ordered_json::object();
        s.writer(section);
    }
}

std::size_t StateReport::liveCount() const {
    std::size_t n = 0;
    for (const Section& s : sections_) n += s.owner ? 1 : 0;
    return n;
}

}  // namespace railhop
