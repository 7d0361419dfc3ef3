// The live report: a line per run from the run's trace, the closing line, and the progress
// line that is rewritten in place and wiped before each report line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "autoplay/run_report.h"

namespace railhop {
namespace {

void hear(RunReport& report, double time, const char* kind, const char* fields) {
    report.event(0, time, time, kind, nlohmann::json::parse(fields));
}

/// A lost run and a completed one, as the trace tells them.
void twoRuns(RunReport& report) {
    hear(report, 3.0, "autoplay", R"({"do": "run", "level": 2, "run": 1})");
    hear(report, 8.0, "depart", R"({"platform": 0})");
    hear(report, 9.0, "money", R"({"amount": 5, "balance": 15, "source": "drive"})");
    hear(report, 12.0, "crash", R"({"hit": "Centre wall"})");
    hear(report, 15.0, "autoplay", R"({"do": "outcome", "outcome": "crashed", "fuel": 4.5, "money": 15})");
    hear(report, 16.0, "autoplay", R"({"do": "run", "level": 2, "run": 2})");
    hear(report, 20.0, "depart", R"({"platform": 0})");
    hear(report, 30.0, "unload", R"({"who": "g0"})");
    hear(report, 30.5, "outcome", R"({"completed": true, "delivered": 6, "total": 6})");
    hear(report, 34.0, "autoplay", R"({"do": "outcome", "outcome": "completed", "fuel": 1.25, "money": 40})");
    hear(report, 34.0, "autoplay", R"({"do": "done", "why": "completed level 2 after 2 runs"})");
}

TEST(RunReport, OneLinePerRunAndOneAtTheEnd) {
    std::ostringstream out;
    RunReport report(out, false);
    twoRuns(report);
    EXPECT_EQ(out.str(),
              "level 2, run 1: crashed into Centre wall after 12.0 s: 1 station, 0 delivered, money 15, fuel left 4.50\n"
              "level 2, run 2: completed in 18.0 s: 1 station, 6 of 6 delivered, money 40, fuel left 1.25\n"
              "autoplay: completed level 2 after 2 runs (2 runs in all, 34.0 s of game time)\n");
}

TEST(RunReport, TheProgressLineIsWipedBeforeEachReportLine) {
    std::ostringstream out;
    RunReport report(out, true);
    twoRuns(report);
    const std::string text = out.str();
    EXPECT_NE(text.find("\rlevel 2 run 1  5.0 s  stations 1  delivered 0  money 0"), std::string::npos) << text;
    // Each report line starts on a wiped line: "\r", spaces, "\r", then the line.
    for (const char* line : {"level 2, run 1: crashed", "level 2, run 2: completed", "autoplay: completed"}) {
        const std::size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        ASSERT_GE(at, 2u);
        EXPECT_EQ(text[at - 1], '\r') << line;
        EXPECT_EQ(text[at - 2], ' ') << line;
    }
    // Without progress there are no carriage returns at all.
    std::ostringstream plain;
    RunReport quiet(plain, false);
    twoRuns(quiet);
    EXPECT_EQ(plain.str().find('\r'), std::string::npos);
}

}  // namespace
}  // namespace railhop
