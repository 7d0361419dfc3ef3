/*
 * Turns trace events into text. Events such as depart and unload update the current run's
 * counters, an autoplay "run" event resets them, and an autoplay "outcome" event prints them as
 * one finished line. The progress line is redrawn over itself, so it has to be wiped before a
 * permanent line is written.
 */
#include "autoplay/run_report.h"

#include <cstdio>

namespace railhop {
namespace {

std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

void RunReport::event(std::uint64_t, double time, double, std::string_view kind, const nlohmann::json& fields) {
    if (kind == "depart") ++stations_;
    else if (kind == "unload") ++delivered_;
    else if (kind == "money") money_ = fields.value("balance", money_);
    else if (kind == "crash") hit_ = fields.value("hit", std::string());
    else if (kind == "outcome") {
        // The outcome's own figures replace the running count; a missing field leaves the value as
        // it was.
        delivered_ = fields.value("delivered", delivered_);
        total_ = fields.value("total", total_);
    } else if (kind == "autoplay") {
        const std::string what = fields.value("do", std::string());
        if (what == "run") runBegins(fields, time);
        else if (what == "outcome") runEnds(fields, time);
        else if (what == "done" || what == "giveUp") {
            clearProgress();
            out_ << "autoplay: " << fields.value("why", std::string()) << " (" << plural(runs_, "run", "runs")
                 << " in all, " << fixed(time, 1) << " s of game time)\n"
                 << std::flush;
            // Returning here keeps the progress line from being drawn again after the closing
            // line.
            return;
        } else {
            doing_ = what == "wait" ? "waiting: " + fields.value("why", std::string()) : what;
        }
    }
    showProgress(time, doing_);
}

void RunReport::runBegins(const nlohmann::json& fields, double time) {
    level_ = fields.value("level", 0);
    run_ = fields.value("run", 0);
    runStart_ = time;
    // money_ is not reset, so a run without a money event still shows the last known balance.
    stations_ = delivered_ = 0;
    // -1 stands for an unknown total, and runEnds then leaves out the "of N" part.
    total_ = -1;
    hit_.clear();
    ++runs_;
}

void RunReport::runEnds(const nlohmann::json& fields, double time) {
    const std::string outcome = fields.value("outcome", std::string());
    std::string line = "level " + std::to_string(level_) + ", run " + std::to_string(run_) + ": " + outcome;
    if (outcome == "crashed" && !hit_.empty()) line += " into " + hit_;
    line += (outcome == "completed" ? " in " : " after ") + fixed(time - runStart_, 1) + " s: " +
            plural(stations_, "station", "stations") + ", " + std::to_string(delivered_);
    if (total_ >= 0) line += " of " + std::to_string(total_);
    line += " delivered, money " + std::to_string(fields.value("money", money_)) + ", fuel left " +
            fixed(fields.value("fuel", 0.0), 2);
    clearProgress();
    out_ << line << '\n' << std::flush;
}

void RunReport::showProgress(double time, std::string_view doing) {
    // lastProgress_ starts at -1, so a first draw at time 0 already passes the 0.25 s test.
    if (!progress_ || run_ == 0 || time - lastProgress_ < 0.25) return;
    lastProgress_ = time;
    std::string line = "level " + std::to_string(level_) + " run " + std::to_string(run_) + "  " +
                       fixed(time - runStart_, 1) + " s  stations " + std::to_string(stations_) + "  delivered " +
                       std::to_string(delivered_) + "  money " + std::to_string(money_) + "  " + std::string(doing);
    const std::size_t width = line.size();
    if (width < progressWidth_) line.append(progressWidth_ - width, ' ');  // wipe a longer last line
    // After a 60-character line, one of 52 gets 8 spaces; 52 is kept, as those spaces have blanked
    // the rest.
    progressWidth_ = width;
    out_ << '\r' << line << std::flush;
}

void RunReport::clearProgress() {
    if (!progress_ || progressWidth_ == 0) return;
    // The second return puts the cursor back at the start, where the caller's line then begins.
    out_ << '\r' << std::string(progressWidth_, ' ') << '\r';
    progressWidth_ = 0;
}

}  // namespace railhop
