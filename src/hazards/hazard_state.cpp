#include "hazards/hazard_state.h"

#include "platform/core/scene.h"
#include "platform/core/state_report.h"

namespace railhop {

void reportHazard(Component& hazard, const char* section, std::function<void(nlohmann::ordered_json&)> write) {
    auto* report = hazard.scene().findService<StateReport>();
    if (!report) return;
    // The section dies with its owner, so the reference to it never dangles.
    report->add(hazard, section, [&hazard, write = std::move(write)](nlohmann::ordered_json& s) {
        write(s[hazard.scene().pathOf(hazard.gameObject())]);
    });
}

}  // namespace railhop
