// How the runner reports the end of a shooter match: a "match" trace line when the match
// manager's victory or defeat panel turns active, and the summary's outcome. The fixture build
// holds two arenas whose referee shows the panels on request; arena_b ships with its victory
// panel already showing.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "shooter/game_manager.h"
#include "tests/support/cli_test_support.h"
#include "tests/support/test_component.h"

using namespace hs;
using namespace cli_test;

namespace {

// Ends the match the way the player soldier does: through the match manager's panels.
struct MatchReferee : Component {
    void Win() { GameManager::Instance->ShowUIPanels(false); }
    void Lose() { GameManager::Instance->ShowUIPanels(true); }
};

}  // namespace

HS_TEST_COMPONENT(MatchReferee) {
    t.op("Win", &MatchReferee::Win);
    t.op("Lose", &MatchReferee::Lose);
}

namespace {

struct Outcome {
    const char* name;
    const char* script;
    std::vector<Json> lines;  // the match lines, from "type" on
    const char* summary;      // the summary's outcome line
};

Json Line(const char* result, int index, const char* name) {
    return {{"type", "match"}, {"result", result}, {"index", index}, {"name", name}};
}

}  // namespace

TEST(MatchOutcome, EachPanelThatTurnsActiveEndsTheMatchOnceAndTheSummaryNamesTheLast) {
    const Outcome cases[] = {
        {"victory",
         R"([{"at": 0.5, "call": "MatchReferee.Win"}])",
         {Line("victory", 0, "arena_a")},
         "outcome:   victory (scene 0 arena_a)"},
        {"defeat shown twice",
         R"([{"at": 0.5, "call": "MatchReferee.Lose"},
                                   {"at": 0.7, "call": "MatchReferee.Lose"}])",
         {Line("defeat", 0, "arena_a")},
         "outcome:   defeat (scene 0 arena_a)"},
        {"restart after a defeat, then a win",
         R"([{"at": 0.5, "call": "MatchReferee.Lose"},
                                                   {"at": 1.0, "call": "GameManager.Restart"},
                                                   {"at": 1.5, "call": "MatchReferee.Win"}])",
         {Line("defeat", 0, "arena_a"), Line("victory", 0, "arena_a")},
         "outcome:   victory (scene 0 arena_a)"},
        // A panel that shows from the start of a scene ended nothing.
        {"next arena",
         R"([{"at": 0.5, "call": "GameManager.OtherMode"},
                           {"at": 1.0, "call": "MatchReferee.Win"},
                           {"at": 1.5, "call": "MatchReferee.Lose"}])",
         {Line("defeat", 1, "arena_b")},
         "outcome:   defeat (scene 1 arena_b)"},
        {"no end", R"([{"at": 0.5, "call": "GameManager.OtherMode"}])", {}, "outcome:   none"},
    };
    for (const Outcome& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir.Path("input.json"), c.script);
        Result r = RunCli({"sim", "--assets", std::string(HS_TEST_DATA) + "/shooter/match_outcome",
                           "--prefs", dir.Path("prefs.json"), "--seconds", "2", "--input",
                           dir.Path("input.json"), "--trace", dir.Path("trace.jsonl")});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find(std::string(c.summary) + "\n"), std::string::npos) << r.out;

        std::vector<Json> lines = ReadJsonLines(dir.Path("trace.jsonl"));
        std::vector<Json> ends;
        long long callFrame = -1;
        for (const Json& l : lines) {
            if (l["type"] == "call") callFrame = l["frame"];
            if (l["type"] != "match") continue;
            // Written at the end of the frame the ending call ran before.
            EXPECT_EQ(l["frame"], callFrame) << l.dump();
            EXPECT_NEAR(l["rt"].get<double>(), callFrame / 60.0, 1e-6);
            Json tail = Json::object();
            bool head = true;
            for (auto& [k, v] : l.items()) {
                head = head && k != "type";
                if (!head) tail[k] = v;
            }
            ends.push_back(tail);
        }
        EXPECT_EQ(Json(ends), Json(c.lines));
    }
}
