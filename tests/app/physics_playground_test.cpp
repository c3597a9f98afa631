// The physics playground scene run end to end through `heelsquad sim`: bodies fall and come to
// rest on the ground, one falls through a trigger zone that logs it coming and going, and a
// navigation agent walks round a wall to its goal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/cli_test_support.h"

using namespace cli_test;

namespace {

std::vector<std::string> InfoLogs(const std::vector<hs::Json>& lines) {
    std::vector<std::string> out;
    for (const hs::Json& l : lines)
        if (l["type"] == "log" && l["level"] == "info") out.push_back(l["text"]);
    return out;
}

}  // namespace

TEST(PhysicsPlayground, BodiesLandTheTriggerLogsAndTheAgentWalksRoundTheWall) {
    TempDir dir;
    const std::string trace = dir.Path("trace.jsonl");
    const Result r = RunCli({"sim", "--scene", HS_EXAMPLES_DIR "/scenes/physics_playground.json",
                             "--seconds", "15", "--prefs", dir.Path("prefs.json"), "--trace", trace,
                             "--quiet", "--watch", "Walker:position", "--watch", "Ball:position",
                             "--watch", "Crate:position", "--watch", "Probe:position"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<hs::Json> lines = ReadJsonLines(trace);
    for (const hs::Json& l : lines) {
        EXPECT_NE(l["type"], "error") << l.dump();
        if (l["type"] == "log") {
            EXPECT_EQ(l["level"], "info") << l.dump();
        }
    }

    // Exactly these, in this order: the probe falls into the zone and out of its bottom, and
    // the walker arrives once.
    EXPECT_EQ(InfoLogs(lines),
              (std::vector<std::string>{"Probe entered Trigger Zone", "Probe left Trigger Zone",
                                        "reached goal"}));

    // Every falling body comes to rest on the ground (top at y = 0), none falls through.
    for (const char* body : {"Ball", "Crate", "Probe"}) {
        const std::vector<hs::Json> at = WatchValues(lines, std::string(body) + ":position");
        ASSERT_FALSE(at.empty()) << body;
        const float y = at.back()[1];
        EXPECT_GT(y, 0.4f) << body;
        EXPECT_LT(y, 0.9f) << body;
    }

    // The walker never stands inside the wall (x -1..1, z -4..4) and ends at the goal (7, 0, 0).
    const std::vector<hs::Json> walk = WatchValues(lines, "Walker:position");
    ASSERT_GT(walk.size(), 10u);
    for (const hs::Json& p : walk) {
        const float x = p[0], z = p[2];
        EXPECT_FALSE(std::abs(x) < 1.0f && std::abs(z) < 4.0f) << p.dump();
    }
    EXPECT_NEAR(float(walk.back()[0]), 7.0f, 0.5f);
    EXPECT_NEAR(float(walk.back()[2]), 0.0f, 0.5f);
}
