#pragma once
// A race level in miniature (tests/data/race/rules/race.json): the level state holder, the
// player with her heels, steering and slide driver, both rivals, the gate doors and triggers,
// rival pickups and gates, the stage, the orbit camera and the labels and panels. Everything
// stands far apart; a test moves a racer into a trigger and steps one fixed step, so the
// contact rules run through the real physics loop. The rivals' and the slide driver's own
// per-frame logic is switched off after their start, so only the rules under test move things.
// Play is started as by the start button.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/full_body_ik.h"
#include "engine/engine.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/scene/asset_library.h"
#include "engine/ui/text.h"
#include "race/ai_controller.h"
#include "race/ai_controller2.h"
#include "race/character_movements.h"
#include "race/collision_detect.h"
#include "race/game_manager.h"
#include "race/player_ai_controller.h"
#include "race/shoes_controller.h"
#include "shooter/game_manager.h"

namespace race_test {

using namespace hs;

// One fixed step per frame, so every frame reports the contacts of one physics step.
inline constexpr float kFrame = 0.02f;

inline std::string RulesDir() {
    return std::string(HS_TEST_DATA) + "/race/rules";
}

// A build whose every index opens the same scene file (the level count and the active index
// are what the level operations look at).
class RepeatedScene : public SceneSource {
  public:
    RepeatedScene(std::shared_ptr<AssetLibrary> lib, int count) : lib_(std::move(lib)), n_(count) {}
    int SceneCount() const override { return n_; }
    std::string SceneName(int i) const override { return "level_" + std::to_string(i); }
    std::vector<GameObject*> Load(World& w, int) override { return lib_->Load(w, 0); }
    AssetLibrary& library() { return *lib_; }

  private:
    std::shared_ptr<AssetLibrary> lib_;
    int n_;
};

struct RaceRules : ::testing::Test {
    World w;
    std::shared_ptr<RepeatedScene> build;
    std::vector<std::string> events, log;
    Game_Manager* gm = nullptr;
    Shoes_Controller* sc = nullptr;
    CharacterMovements* cm = nullptr;
    PlayerAI_Controller* pa = nullptr;
    AI_Controller* r1 = nullptr;
    Ai_Controller2* r2 = nullptr;
    GameObject* player = nullptr;

    void SetUp() override {
        w.services.analytics->Initialize();
        w.services.analytics->onEvent = [this](const std::string& id) { events.push_back(id); };
        w.log().AddSink([this](LogLevel, const std::string& text) { log.push_back(text); });
        build = std::make_shared<RepeatedScene>(AssetLibrary::SingleScene(RulesDir(), "race.json"),
                                                kLevelCount);
        w.SetSceneSource(build);
        Open(kStartLevel);
    }

    // Loads build index `index` and runs its first frame (every start).
    void Open(int index) {
        w.LoadSceneNow(index);
        FirstFrame();
    }
    // Runs the frame at whose end a requested load happens, then the new level's first frame.
    void FollowLoad() {
        w.Step(kFrame);
        FirstFrame();
    }
    // After the starts: play is started (the match manager froze time until then), and the
    // rivals and the slide driver are held still.
    void FirstFrame() {
        w.Step(kFrame);
        Bind();
        ASSERT_TRUE(w.CallOperation(*w.FindObjectOfType<GameManager>(), "StartAction"));
        r1->SetEnabled(false);
        r2->SetEnabled(false);
        pa->SetEnabled(false);
    }
    void Bind() {
        gm = Game_Manager::instance.get();
        sc = Shoes_Controller::instance.get();
        cm = CharacterMovements::Instance.get();
        pa = PlayerAI_Controller::instance.get();
        r1 = AI_Controller::instance.get();
        r2 = Ai_Controller2::instance.get();
        player = w.Find("Player");
        ASSERT_TRUE(gm && sc && cm && pa && r1 && r2 && player);
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) w.Step(kFrame);
    }
    // Runs frames until `seconds` of game time have passed since now.
    void RunFor(float seconds) { Steps(static_cast<int>(seconds / kFrame + 0.5f)); }

    GameObject* Obj(const char* path) {
        GameObject* go = w.Find(path);
        EXPECT_NE(go, nullptr) << path;
        return go;
    }
    // Any object, also inactive ones, by path.
    GameObject* AnyObj(const char* path) {
        for (auto& o : w.objects())
            if (o && o->Path() == path) return o.get();
        ADD_FAILURE() << "no object " << path;
        return nullptr;
    }
    Animator& AnimatorAt(const char* path) { return *AnyObj(path)->GetComponent<Animator>(); }
    Text& Label(const char* path) { return *AnyObj(path)->GetComponent<Text>(); }

    // Puts `who` into the trigger at `where` and runs the frame whose fixed step reports it.
    void Touch(GameObject& who, const Vector3& where) {
        who.transform().SetPosition(where);
        w.Step(kFrame);
    }
    void TouchObj(GameObject& who, const char* path) {
        Touch(who, AnyObj(path)->transform().position());
    }
    // Sends the player far from everything, so her next contact is a new one.
    void Away(GameObject& who, float x = 0) {
        who.transform().SetPosition({x, 1, 500});
        w.Step(kFrame);
    }

    // A fresh player pickup made from the template at a free spot; the player takes it.
    GameObject* SpawnHeel(int heelsId = 0) {
        static int n = 0;
        auto doc = build->library().LoadTemplate("YellowHeel");
        Vector3 at{-200.0f + 10.0f * static_cast<float>(n++ % 40), 1, 100};
        GameObject* heel = w.Instantiate(Template{"YellowHeel", doc}, at, kIdentity);
        heel->GetComponent<Collision_Detect>()->Heels_Id = heelsId;
        return heel;
    }
    void TakeHeel(int heelsId = 0) {
        GameObject* heel = SpawnHeel(heelsId);
        w.Step(kFrame);  // the copy signs in with the physics world
        Touch(*player, heel->transform().position());
        Away(*player);
    }
    void TakeHeels(int n) {
        for (int i = 0; i < n; ++i) TakeHeel();
    }

    int Count(const std::string& line) const {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }

    static constexpr int kLevelCount = 6;
    static constexpr int kStartLevel = 2;
};

}  // namespace race_test
