#pragma once
// The three analytics client libraries the game reports level events to, with a local
// recording backend (docs/analytics-log.md).
//
// Contents
//   AttributionClient   send an in-app event with a map of text values
//   AppEventsClient     is-initialised, initialise (completes on the next frame), activate, log an event
//   ProgressionClient   initialise, send a progression event (start / complete / fail) with a name
//   Analytics           the scene service that holds the three clients and records their calls
//
// Every call becomes one JSON line in <saveDir>/analytics.jsonl (appended, flushed at once) and
// one trace event of kind "analytics", carrying the service, the operation and its arguments
// unchanged. Nothing else is recorded: no device, user or install identifiers. A log file that
// cannot be written is reported once on the warnings stream and the calls go on (trace only):
// analytics never stops the game.
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/service.h"

namespace railhop {

class Analytics;

/// Text keys to text values, as the services take them.
using AnalyticsTextMap = std::map<std::string, std::string>;

enum class ProgressionStatus { Start, Complete, Fail };
/// "start", "complete" or "fail".
const char* progressionStatusName(ProgressionStatus status);

/// The attribution service.
class AttributionClient {
public:
    /// Sends the in-app event `eventName` with `values`.
    void sendEvent(const std::string& eventName, const AnalyticsTextMap& values);

private:
    friend class Analytics;
    explicit AttributionClient(Analytics& owner) : owner_(owner) {}
    Analytics& owner_;
};

/// The app-events service.
class AppEventsClient {
public:
    /// True once an initialisation has completed.
    bool isInitialized() const;
    /// Starts initialising; it completes at the start of the next frame, and `onInitialized`
    /// (may be empty) runs then, never inside this call.
    void init(std::function<void()> onInitialized);
    /// Reports that the app was opened or brought back.
    void activateApp();
    /// Logs `eventName`, with an optional number and optional parameters.
    void logAppEvent(const std::string& eventName, std::optional<double> value = std::nullopt,
                     const AnalyticsTextMap& parameters = {});

private:
    friend class Analytics;
    explicit AppEventsClient(Analytics& owner) : owner_(owner) {}
    Analytics& owner_;
    bool initialized_ = false;
    struct PendingInit {
        std::uint64_t requestedInFrame;
        std::function<void()> callback;
    };
    std::vector<PendingInit> pending_;  // initialisations under way, oldest first
};

/// The game-progression service.
class ProgressionClient {
public:
    /// Initialises the library (at once; calling it again is harmless and recorded again).
    void initialize();
    bool isInitialized() const { return initialized_; }
    /// Sends a progression event: `status` of the progression named `progression` ("Level3").
    void addProgressionEvent(ProgressionStatus status, const std::string& progression);

private:
    friend class Analytics;
    explicit ProgressionClient(Analytics& owner) : owner_(owner) {}
    Analytics& owner_;
    bool initialized_ = false;
};

class Analytics : public Service {
public:
    /// Records into `scene`'s trace and, when `saveDir` is not empty, into
    /// `saveDir`/analytics.jsonl (the folder is created if needed). Problems with the file go
    /// to `warnings` once.
    Analytics(Scene& scene, const std::string& saveDir, std::ostream& warnings);
    ~Analytics() override;
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    AttributionClient& attribution() { return attribution_; }
    AppEventsClient& appEvents() { return appEvents_; }
    ProgressionClient& progression() { return progression_; }

    /// The log file's path; empty when there is none.
    const std::string& logPath() const { return path_; }

    /// Completes the initialisations requested in earlier frames and runs their callbacks.
    void beforeUpdate(Scene& scene) override;

private:
    friend class AttributionClient;
    friend class AppEventsClient;
    friend class ProgressionClient;
    /// Writes one call: {"frame", "time", "service", "op", "args": {...}}.
    void record(const char* service, const char* op, nlohmann::json arguments);

    Scene& scene_;
    std::string path_;
    std::FILE* file_ = nullptr;
    AttributionClient attribution_{*this};
    AppEventsClient appEvents_{*this};
    ProgressionClient progression_{*this};
};

}  // namespace railhop
