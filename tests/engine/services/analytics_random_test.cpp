/*
 * Tests the local analytics writer by following events to its callback, the log and the output
 * file, and the random source by drawing many values against its range limits and by comparing two
 * equally seeded generators.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/services/analytics.h"
#include "engine/services/log.h"
#include "engine/services/random.h"

using namespace hs;

TEST(Analytics, EventsBeforeInitialisationAreDroppedWithAnErrorLine) {
    Log log;
    std::vector<std::string> errors, events;
    log.AddSink([&](LogLevel l, const std::string& t) {
        if (l == LogLevel::Error) errors.push_back(t);
    });
    auto sink = std::filesystem::temp_directory_path() / "hs_analytics_test.jsonl";
    // Removes a leftover file, so the lines read back below come from this run.
    std::filesystem::remove(sink);
    LocalAnalytics a(log, sink.string());
    a.onEvent = [&](const std::string& id) { events.push_back(id); };
    a.NewDesignEvent("Gameplay:Level:0:Start");
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(events.empty());
    a.Initialize();
    a.NewDesignEvent("Gameplay:Level:1:Start");
    EXPECT_EQ(events, std::vector<std::string>{"Gameplay:Level:1:Start"});
    std::ifstream in(sink);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, R"({"type":"design","id":"Gameplay:Level:1:Start"})");
    // A second line must not exist: the event sent before Initialize is lost for good and not
    // written later.
    EXPECT_FALSE(std::getline(in, line));
    std::filesystem::remove(sink);
}

TEST(Random, FloatRangesIncludeBothEndsIntegerRangesAreHalfOpen) {
    Random r(7);
    bool sawLow = false, sawHigh = false;
    // With three possible integers, 200000 draws make it practically impossible to miss 0 or 2 by
    // chance.
    for (int i = 0; i < 200000; ++i) {
        int v = r.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawLow |= v == 0;
        sawHigh |= v == 2;
        float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range returns its lower bound.
    EXPECT_EQ(r.Range(5, 5), 5);
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.value(), b.value());
}
