// The playground scene under `heelsquad sim --autopilot`: the bot presses the start button and
// walks the character round a closed square, the orbit camera follows her and the camera
// tuning panel shows its readout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/cli_test_support.h"

using namespace cli_test;

TEST(PlaygroundAutopilot, PressesStartAndWalksASquareWithTheCameraFollowing) {
    TempDir dir;
    const std::string trace = dir.Path("trace.jsonl");
    const Result r =
        RunCli({"sim", "--scene", HS_EXAMPLES_DIR "/scenes/playground.json", "--autopilot",
                "--seconds", "10", "--quiet", "--prefs", dir.Path("prefs.json"), "--trace", trace,
                "--watch", "GameManager.gameStarted", "--watch", "Player:position", "--watch",
                "Main Camera:position", "--watch", "Canvas/CamPanel/CamsOffset:Text.text"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<hs::Json> lines = ReadJsonLines(trace);
    for (const hs::Json& l : lines) EXPECT_NE(l["type"], "error") << l.dump();

    const std::vector<hs::Json> started = WatchValues(lines, "GameManager.gameStarted");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], false);
    EXPECT_EQ(started[1], true);

    // Four sides of 2 s at walking speed 5: a 10 x 10 square north and east of the start, back
    // at the start after 8 s, then north again.
    const std::vector<hs::Json> at = WatchValues(lines, "Player:position");
    ASSERT_GT(at.size(), 100u);
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, closest = 1e9f;
    for (size_t i = 0; i < at.size(); ++i) {
        const float x = at[i][0], z = at[i][2];
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
        if (i > at.size() / 2) closest = std::min(closest, std::hypot(x, z));
        EXPECT_NEAR(float(at[i][1]), 1.05f, 0.05f);  // on the ground all the time
    }
    EXPECT_NEAR(minX, 0, 0.2f);
    EXPECT_NEAR(maxX, 10, 0.2f);
    EXPECT_NEAR(minZ, 0, 0.2f);
    EXPECT_NEAR(maxZ, 10, 0.2f);
    EXPECT_LT(closest, 0.3f);  // the loop closed

    EXPECT_GT(WatchValues(lines, "Main Camera:position").size(), 100u);
    const std::vector<hs::Json> readout =
        WatchValues(lines, "Canvas/CamPanel/CamsOffset:Text.text");
    ASSERT_FALSE(readout.empty());
    // The framing eased to the play framing (DistanceMax 56.5 from below, xAngleMin 35) as soon
    // as she walked.
    EXPECT_EQ(std::string(readout.back()), "Distance : 56 , X Angle : 35 , Height : 1");
}
