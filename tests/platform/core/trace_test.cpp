// Trace lines: the stamp keys come first and stay the line's own, whatever an event carries.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/time/clock.h"

namespace railhop::testing {
namespace {

TEST(TraceLine, StampsComeFirstAndAnEventsFieldsFollowInOrder) {
    // nlohmann::json keeps object keys sorted by default, so "name" is written before "pickup"
    // although the event lists them the other way round. The comparison is on the exact text, and
    // 0.5 and 0.25 print without rounding.
    EXPECT_EQ(traceLine(3, 0.5, 0.25, "pickup", {{"pickup", "money"}, {"name", "Coin"}}),
              R"({"frame":3,"time":0.5,"real":0.25,"kind":"pickup","name":"Coin","pickup":"money"})");
}

TEST(TraceLine, AFieldNamedLikeAStampNeverHidesIt) {
    GameClock clock;
    Trace trace(clock);
    auto sink = std::make_shared<TraceMemorySink>();
    trace.addSink(sink);
    for (std::string_view key : kTraceStampKeys) {
        SCOPED_TRACE(std::string(key));
        const nlohmann::json fields = {{std::string(key), "money"}, {"name", "Coin"}};
        const nlohmann::json line = nlohmann::json::parse(traceLine(7, 1.0, 1.0, "pickup", fields));
        EXPECT_EQ(line["kind"], "pickup");
        EXPECT_EQ(line["frame"], 7);
        EXPECT_EQ(line["name"], "Coin");
#ifndef NDEBUG
        // In debug builds the clash throws before the event reaches a sink, which the empty sink
        // after the loop confirms.
        EXPECT_THROW(trace.record("pickup", fields), std::logic_error) << "debug builds refuse the event";
#endif
    }
#ifndef NDEBUG
    EXPECT_TRUE(sink->events.empty());
#endif
    // Here "pickup" is only the event's kind, not a stamp key, so the field is accepted. The loop
    // stores nothing in either build, so the count is 1 in both.
    trace.record("pickup", {{"pickup", "money"}});
    EXPECT_EQ(sink->events.size(), 1u);
}

}  // namespace
}  // namespace railhop::testing
