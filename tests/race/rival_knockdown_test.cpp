// The shipped race levels with a rival knocked down past each of her gates: the player, with
// more heels than the rival, bumps into her while she walks the next platform (or, past her
// last gate, on her way to the stage). The rival falls, restarts from her fixed route point and
// heel count, and must still run the rest of the course and finish on the stage. The other
// rival is left out, so that she cannot end the race first.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/scene/asset_library.h"
#include "engine/ui/button.h"
#include "race/ai_controller.h"
#include "race/ai_controller2.h"
#include "race/game_manager.h"

namespace {

using namespace hs;

constexpr float kDt = 1 / 60.f;
// How long she walks the next platform before the bump; on the last stretch, how long she
// walks to the stage.
constexpr float kWalkBeforeBump = 4;
constexpr float kApproachBeforeBump = 1;

struct KnockDown {
    int level;
    int rival;  // 1: AI_Controller, 2: Ai_Controller2
    int gate;   // she is knocked down after passing this gate
};

void PrintTo(const KnockDown& c, std::ostream* os) {
    *os << "level" << c.level << "_rival" << c.rival << "_gate" << c.gate;
}

class RivalKnockedDown : public ::testing::TestWithParam<KnockDown> {
  protected:
    World w;
    std::vector<std::string> events;

    void SetUp() override {
        w.services.analytics->Initialize();
        w.services.analytics->onEvent = [this](const std::string& id) { events.push_back(id); };
        w.SetSceneSource(AssetLibrary::Open(HS_ASSETS_DIR));
    }

    RivalRacer* Rival(int which) const {
        if (which == 1) return AI_Controller::instance.get();
        return Ai_Controller2::instance.get();
    }
    static int Threshold(const RivalRacer& r, int gate) {
        return gate == 1 ? r.HeelsToCollect1 : gate == 2 ? r.HeelsToCollect2 : r.HeelsToCollect3;
    }
};

TEST_P(RivalKnockedDown, SheGetsUpAndStillFinishesOnTheStage) {
    const KnockDown c = GetParam();
    w.LoadSceneNow(c.level);
    GameObject* other = w.Find(c.rival == 1 ? "Rival2Holder/Rival2" : "Rival1Holder/Rival1");
    ASSERT_NE(other, nullptr);
    other->SetActive(false);
    w.Step(kDt);
    w.Find("Canvas/StartButton")->GetComponent<Button>()->Press();
    Game_Manager* race = Game_Manager::instance.get();
    RivalRacer* rival = Rival(c.rival);
    GameObject* player = w.Find("Player");
    ASSERT_TRUE(race && rival && player);
    const bool lastGate = rival->ThreeSlidesLevel ? c.gate == 3 : c.gate == 2;
    auto* animator = rival->GetComponent<Animator>();

    double walkingSince = -1;
    bool knocked = false;
    double finishedAt = -1;
    while (w.time.timeD < 150 && finishedAt < 0) {
        w.Step(kDt);
        if (animator->GetBool("Dancing")) finishedAt = w.time.timeD;
        if (knocked) continue;
        // Past the gate: walking her route again on the next platform, or walking to the stage.
        const bool past =
            rival->AI_HeelsCounter > Threshold(*rival, c.gate) &&
            (lastGate ? rival->MoveTowardsFinalPos
                      : rival->CollectHeels && !rival->GateUnlocked && !rival->StartSlide &&
                            !rival->SecondSlide && !rival->ThirdSlide);
        if (!past) {
            walkingSince = -1;
            continue;
        }
        if (walkingSince < 0) walkingSince = w.time.timeD;
        if (w.time.timeD - walkingSince < (lastGate ? kApproachBeforeBump : kWalkBeforeBump))
            continue;
        // The player, on many heels, runs into her and goes back to her own lane.
        const Vector3 home = player->transform().position();
        const int heels = rival->AI_HeelsCounter;
        race->YellowCounter = 1000;
        player->transform().SetPosition(rival->transform().position());
        w.Step(kDt);  // two frames hold at least one physics step
        w.Step(kDt);
        player->transform().SetPosition(home);
        ASSERT_TRUE(animator->GetBool("Fell Down"));
        ASSERT_EQ(race->PurpleCounter + race->OrangeCounter, 0);
        // Past her first gate she restarts on the second platform; past her second she keeps
        // her place.
        EXPECT_EQ(rival->AI_HeelsCounter, c.gate == 1 ? 14 : heels);
        knocked = true;
    }
    ASSERT_TRUE(knocked) << "she never got past gate " << c.gate;
    const Vector3 at = rival->transform().position();
    EXPECT_GT(finishedAt, 0) << "she never reached her spot on the stage: she stands at (" << at.x
                             << ", " << at.y << ", " << at.z << "), heading for route point "
                             << rival->WayPointIndex << " with " << rival->AI_HeelsCounter
                             << " heels";
    const std::string fail = "Gameplay:Level:" + std::to_string(c.level) + ":Fail";
    EXPECT_EQ(std::count(events.begin(), events.end(), fail), 1);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, RivalKnockedDown,
                         ::testing::Values(KnockDown{1, 1, 1}, KnockDown{1, 1, 2},
                                           KnockDown{1, 2, 1}, KnockDown{1, 2, 2},
                                           KnockDown{2, 1, 1}, KnockDown{2, 1, 2},
                                           KnockDown{2, 2, 1}, KnockDown{2, 2, 2},
                                           KnockDown{3, 1, 1}, KnockDown{3, 1, 2},
                                           KnockDown{3, 1, 3}, KnockDown{3, 2, 1},
                                           KnockDown{3, 2, 2}, KnockDown{3, 2, 3}));

}  // namespace
