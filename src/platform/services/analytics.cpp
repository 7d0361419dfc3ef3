/*
 * Turns calls on the three analytics clients into JSON records. The client methods pack their
 * arguments into an object and hand it to Analytics::record, which adds it to the scene's trace
 * and, if a log file is open, appends it there as one line. App-events initialisation is the one
 * deferred step: init queues its callback with the current frame number, and beforeUpdate
 * completes it in a later frame. The clients reach the trace and the file through their owner, so
 * they are usable only while it lives.
 */
#include "platform/services/analytics.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "platform/core/scene.h"

namespace railhop {

using Json = nlohmann::json;

const char* progressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start: return "start";
        case ProgressionStatus::Complete: return "complete";
        case ProgressionStatus::Fail: return "fail";
    }
    // Reached only by a value outside the three enumerators, such as a cast integer, so callers
    // never get null.
    return "?";
}

namespace {
// Starting from an object makes an empty map come out as {} and not as null.
Json textMap(const AnalyticsTextMap& map) {
    Json out = Json::object();
    for (const auto& [k, v] : map) out[k] = v;
    return out;
}
}  // namespace

// ---- clients ----

void AttributionClient::sendEvent(const std::string& eventName, const AnalyticsTextMap& values) {
    owner_.record("attribution", "sendEvent", {{"event", eventName}, {"values", textMap(values)}});
}

bool AppEventsClient::isInitialized() const {
    owner_.record("appEvents", "isInitialized", {{"result", initialized_}});
    return initialized_;
}

void AppEventsClient::init(std::function<void()> onInitialized) {
    owner_.record("appEvents", "init", Json::object());
    // Requests are appended in call order, so frame numbers run oldest first, which beforeUpdate
    // relies on. A second init while one is pending gets its own entry and its own callback.
    pending_.push_back({owner_.scene_.time().frameCount(), std::move(onInitialized)});
}

void AppEventsClient::activateApp() { owner_.record("appEvents", "activateApp", Json::object()); }

void AppEventsClient::logAppEvent(const std::string& eventName, std::optional<double> value,
                                  const AnalyticsTextMap& parameters) {
    Json args = {{"event", eventName}};
    // An absent value leaves the key out, so a record can tell "no value" from 0.
    if (value) args["value"] = *value;
    if (!parameters.empty()) args["parameters"] = textMap(parameters);
    owner_.record("appEvents", "logAppEvent", std::move(args));
}

void ProgressionClient::initialize() {
    initialized_ = true;
    owner_.record("progression", "initialize", Json::object());
}

void ProgressionClient::addProgressionEvent(ProgressionStatus status, const std::string& progression) {
    owner_.record("progression", "addProgressionEvent",
                  {{"status", progressionStatusName(status)}, {"progression", progression}});
}

// ---- the service ----

Analytics::Analytics(Scene& scene, const std::string& saveDir, std::ostream& warnings) : scene_(scene) {
    if (saveDir.empty()) return;
    std::error_code ec;
    // The error_code overload does not throw. The code is not read because a folder that could not
    // be made shows up as a failed fopen below.
    std::filesystem::create_directories(saveDir, ec);
    const std::string path = (std::filesystem::path(saveDir) / "analytics.jsonl").string();
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) {
        warnings << "railhop: cannot write the analytics log " << path << "; analytics go to the trace only\n";
        return;
    }
    // Set only once the file is open, so logPath() stays empty when records go to the trace alone.
    path_ = path;
}

Analytics::~Analytics() {
    if (file_) std::fclose(file_);
}

void Analytics::record(const char* service, const char* op, Json arguments) {
    Json fields = {{"service", service}, {"op", op}, {"args", std::move(arguments)}};
    scene_.trace().record("analytics", fields);
    if (!file_) return;
    Json line = {{"frame", scene_.time().frameCount()}, {"time", scene_.time().time()}};
    line.update(fields);
    // Indent -1 keeps the record on one line, and newlines inside strings are escaped. The replace
    // handler substitutes invalid UTF-8, where the default handler would throw.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);  // a killed process loses no event
}

void Analytics::beforeUpdate(Scene& scene) {
    auto& pending = appEvents_.pending_;
    const std::uint64_t frame = scene.time().frameCount();
    // An init made in frame 10 is not due while the count is 10 (10 < 10 fails) and completes at
    // 11. The scan stops at the first entry that is not due.
    std::size_t due = 0;
    while (due < pending.size() && pending[due].requestedInFrame < frame) ++due;
    if (due == 0) return;
    // Take the due ones out first: their callbacks may start another initialisation, which
    // completes a frame later.
    std::vector<AppEventsClient::PendingInit> ready(std::make_move_iterator(pending.begin()),
                                                    std::make_move_iterator(pending.begin() + static_cast<std::ptrdiff_t>(due)));
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(due));
    for (auto& init : ready) {
        // Set before the callback runs, so a callback that asks isInitialized() gets true.
        appEvents_.initialized_ = true;
        record("appEvents", "initialized", Json::object());
        // Calling an empty std::function would throw.
        if (init.callback) init.callback();
    }
}

}  // namespace railhop
