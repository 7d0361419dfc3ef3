#pragma once
// The debug log and the run's trace.
//
// Log lines are the game's own diagnostic texts ("Close to enemy", "Collider");
// they go, unchanged, to every attached sink. The trace is the run's record: one
// event per line with the frame, game time, real time and a kind ("log", "scene",
// "analytics", "haptic", ...), written by the headless and window runners.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace railhop {

class GameClock;

/// Receives trace events. `fields` holds the event's own content (without frame and times).
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void event(std::uint64_t frame, double time, double real, std::string_view kind,
                       const nlohmann::json& fields) = 0;
};

/// The run's trace: stamps events with the clock and hands them to its sinks.
class Trace {
public:
    explicit Trace(const GameClock& clock) : clock_(clock) {}
    void addSink(std::shared_ptr<TraceSink> sink) { sinks_.push_back(std::move(sink)); }
    void removeSink(const TraceSink* sink);
    bool enabled() const { return !sinks_.empty(); }
    /// Records one event of `kind`; a no-op without sinks.
    void record(std::string_view kind, const nlohmann::json& fields);

private:
    const GameClock& clock_;
    std::vector<std::shared_ptr<TraceSink>> sinks_;
};

/// One event as its line of JSON, without the newline: {"frame","time","real","kind", ...fields}.
/// Every sink that writes lines writes these, so traces of any run compare byte for byte.
std::string traceLine(std::uint64_t frame, double time, double real, std::string_view kind,
                      const nlohmann::json& fields);

/// Writes each event as one line (traceLine) to a file.
class TraceFileSink : public TraceSink {
public:
    /// Opens (truncates) `path`; throws std::runtime_error naming the file when it cannot.
    explicit TraceFileSink(const std::string& path);
    ~TraceFileSink() override;
    void event(std::uint64_t frame, double time, double real, std::string_view kind,
               const nlohmann::json& fields) override;
    /// Flushes and closes the file. Empty when every line reached it; else why not (a full
    /// disk, say), naming the file. Later events are dropped.
    std::string close();

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    int error_ = 0;  // errno of the first write that failed
};

/// Keeps events in memory, for tests.
class TraceMemorySink : public TraceSink {
public:
    struct Event {
        std::uint64_t frame;
        double time;
        std::string kind;
        nlohmann::json fields;
    };
    void event(std::uint64_t frame, double time, double real, std::string_view kind,
               const nlohmann::json& fields) override;
    std::vector<Event> events;
    /// The events of one kind, in order.
    std::vector<Event> ofKind(std::string_view kind) const;
};

/// The debug log. Each line goes to the trace (kind "log", field "text") and to the extra sinks.
class Log {
public:
    using Sink = std::function<void(std::string_view line)>;
    explicit Log(Trace& trace) : trace_(trace) {}
    void write(std::string_view line);
    void addSink(Sink sink) { sinks_.push_back(std::move(sink)); }
    /// Every line written so far is also kept here when true (tests).
    void keepLines(bool keep) { keep_ = keep; }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    Trace& trace_;
    std::vector<Sink> sinks_;
    bool keep_ = false;
    std::vector<std::string> lines_;
};

}  // namespace railhop
