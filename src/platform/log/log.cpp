/*
 * Passes trace events and log lines on to their sinks. Trace::record stamps an event with the
 * clock's frame and times; the file sink writes it as one JSON line through traceLine, and the
 * memory sink keeps a copy. Log::write also feeds the trace, as an event of kind "log". A file
 * sink holds a write error in error_ and reports it as text from close().
 */
#include "platform/log/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/time/clock.h"

namespace railhop {

void Trace::removeSink(const TraceSink* sink) {
    // Matches by address; a sink that is not in the list changes nothing.
    std::erase_if(sinks_, [&](const auto& s) { return s.get() == sink; });
}

void Trace::record(std::string_view kind, const nlohmann::json& fields) {
    for (auto& sink : sinks_)
        sink->event(clock_.frameCount(), clock_.time(), clock_.unscaledTime(), kind, fields);
}

TraceFileSink::TraceFileSink(const std::string& path) : file_(std::fopen(path.c_str(), "wb")), path_(path) {
    if (!file_) throw std::runtime_error("cannot write trace file " + path + ": " + std::strerror(errno));
}

TraceFileSink::~TraceFileSink() {
    // close() sets file_ to null, so a file closed there is not closed again.
    if (file_) std::fclose(file_);
}

std::string traceLine(std::uint64_t frame, double time, double real, std::string_view kind,
                      const nlohmann::json& fields) {
    // Keeps insertion order, so frame, time, real and kind lead the line; fields that are not an
    // object are left out.
    nlohmann::ordered_json line;
    line["frame"] = frame;
    line["time"] = time;
    line["real"] = real;
    line["kind"] = kind;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    // Names from the file system need not be UTF-8 (a scene file's stem): write a replacement
    // character rather than fail the line.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void TraceFileSink::event(std::uint64_t frame, double time, double real, std::string_view kind,
                          const nlohmann::json& fields) {
    // After an error nothing more is written, so the first cause is what close() reports.
    if (!file_ || error_) return;
    const std::string text = traceLine(frame, time, real, kind, fields);
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fputc('\n', file_) == EOF) error_ = errno;
}

std::string TraceFileSink::close() {
    if (!file_) return {};
    // Buffered lines meet a full disk only here.
    if (std::fflush(file_) != 0 && !error_) error_ = errno;
    // Closing can fail too, but an earlier error takes precedence.
    if (std::fclose(file_) != 0 && !error_) error_ = errno;
    file_ = nullptr;
    if (!error_) return {};
    return "cannot write trace file " + path_ + ": " + std::strerror(error_);
}

void TraceMemorySink::event(std::uint64_t frame, double time, double, std::string_view kind,
                            const nlohmann::json& fields) {
    events.push_back({frame, time, std::string(kind), fields});
}

std::vector<TraceMemorySink::Event> TraceMemorySink::ofKind(std::string_view kind) const {
    std::vector<Event> out;
    for (const auto& e : events)
        if (e.kind == kind) out.push_back(e);
    return out;
}

void Log::write(std::string_view line) {
    // The test spares building the JSON object when the trace is off; the log's own sinks get the
    // line either way.
    if (trace_.enabled()) trace_.record("log", {{"text", line}});
    for (auto& sink : sinks_) sink(line);
    if (keep_) lines_.emplace_back(line);
}

}  // namespace railhop
