#pragma once
// The live report of an automatic run: one line per run on `out` (level, run, outcome, time,
// stations stopped at, deliveries, money, fuel left), one line when the player finishes or
// gives up, and, when asked, a progress line that is rewritten in place ("\r") as the run goes.
// It hears the run's trace, so it is added to the scene's trace as a sink:
//
//   scene.trace().addSink(std::make_shared<RunReport>(std::cout, progress));
//
//   level 1, run 1: completed in 31.2 s: 1 station, 4 of 4 delivered, money 27, fuel left 1.30
//   level 2, run 1: crashed into Centre wall after 12.0 s: 0 stations, 0 delivered, money 12, fuel left 5.10
//   autoplay: completed level 5 after 1 run (7 runs in all, 312.4 s of game time)
#include <cstdint>
#include <ostream>
#include <string>

#include "platform/log/log.h"

namespace railhop {

class RunReport : public TraceSink {
public:
    /// `progress`: keep a progress line at the bottom, rewritten at most every 0.25 s of game time.
    RunReport(std::ostream& out, bool progress) : out_(out), progress_(progress) {}

    void event(std::uint64_t frame, double time, double real, std::string_view kind, const nlohmann::json& fields) override;

private:
    void runBegins(const nlohmann::json& fields, double time);
    void runEnds(const nlohmann::json& fields, double time);
    void showProgress(double time, std::string_view doing);
    void clearProgress();

    std::ostream& out_;
    bool progress_;
    // The current run.
    int level_ = 0, run_ = 0;
    double runStart_ = 0;
    int stations_ = 0, delivered_ = 0, total_ = -1;
    std::int64_t money_ = 0;
    std::string hit_;
    // All runs.
    int runs_ = 0;
    double lastProgress_ = -1;
    std::size_t progressWidth_ = 0;
    std::string doing_ = "starting";
};

}  // namespace railhop
