// The first-person player soldier through the frame loop, on the arena of
// tests/data/shooter/fps_player: the soldier at the origin facing +z with the main camera on
// its head (the gun, at local scale 0.35, is a child of the camera), the muzzle in front of
// it, the sight line and the aim line, a sensing sphere of radius 15; a target ("Target", tag
// "NPC") and a second leader ("Rival") waiting far away; free soldiers, a pickable, the shot,
// effects and a real enemy soldier as templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/asset_library.h"
#include "engine/ui/image.h"
#include "race/character_movements.h"
#include "shooter/allie_soldier.h"
#include "shooter/app_constants.h"
#include "shooter/bullet_behavior.h"
#include "shooter/enemy.h"
#include "shooter/fps_player.h"
#include "shooter/game_manager.h"
#include "squad_fixture.h"
#include "tests/support/expect_near.h"
#include "tests/support/test_component.h"

namespace hs::testing {

// A stand-in combatant that a test can kill.
class FpsTarget : public StandIn {
  public:
    bool dead = false;
    bool IsDead() const override { return dead; }
};

HS_TEST_COMPONENT_NAMED(FpsTarget, "FPSTestTarget") {
    t.inherit<StandIn>();
    t.field("dead", &FpsTarget::dead);
}

}  // namespace hs::testing

using namespace hs;
using hs::testing::FpsTarget;
using test_support::ExpectNear;

namespace {

constexpr float kStep = 0.02f;  // one fixed step per frame: contacts arrive frame by frame

struct ShotSeen {
    Ref<GameObject> owner;
    Vector3 at;  // where it stood when first seen, before its first physics step
    Vector3 scale;
    long long frame;
};

struct FpsArena : ::testing::Test {
    World w;
    std::shared_ptr<AssetLibrary> lib;
    FPSPlayer* p = nullptr;
    GameManager* gm = nullptr;
    AppConstants* k = nullptr;
    std::vector<int> shotIds;
    std::vector<ShotSeen> shots;  // every shot of anyone, in the order they appeared
    int damageHaptics = 0;
    int fireHaptics = 0;

    void SetUp() override {
        lib = AssetLibrary::Open(std::string(HS_TEST_DATA) + "/shooter/fps_player");
        w.SetSceneSource(lib);
        w.services.haptics->onPlay = [this](const HapticPattern& h) {
            if (h.intensity == 0.4f) ++damageHaptics;
            if (h.intensity == 0.2f) ++fireHaptics;
        };
        Open();
    }
    // Loads the arena in `mode`, runs its first frame and presses start.
    void Open(GameModes mode = GameModes::FPS, uint64_t seed = 1) {
        w.random().Seed(seed);
        w.LoadSceneNow(0);
        GameManager::Instance->GameMode = mode;
        w.Step(kStep);
        p = FPSPlayer::Instance.get();
        gm = GameManager::Instance.get();
        k = AppConstants::Instance.get();
        ASSERT_TRUE(p && gm && k);
        gm->StartAction();
        shotIds.clear();
        shots.clear();
        damageHaptics = fireHaptics = 0;
    }
    // One frame; notes the new shots (they live for 3 s, far longer than a frame).
    void Step() {
        w.Step(kStep);
        for (const auto& go : w.objects()) {
            if (go->name != "Shot" || go->isMarkedForDestroy()) continue;
            const int id = go->GetInstanceID();
            if (std::find(shotIds.begin(), shotIds.end(), id) != shotIds.end()) continue;
            shotIds.push_back(id);
            auto* b = go->GetComponent<BulletBehavior>();
            shots.push_back({b ? b->ParentGo : Ref<GameObject>{}, go->transform().position(),
                             go->transform().localScale(), w.time.frameCount});
        }
    }
    std::vector<ShotSeen> ShotsBy(const GameObject& owner) const {
        std::vector<ShotSeen> out;
        for (const ShotSeen& s : shots)
            if (s.owner == &owner) out.push_back(s);
        return out;
    }
    size_t OwnShots() const { return ShotsBy(p->gameObject()).size(); }

    GameObject& Get(const std::string& path) {
        GameObject* go = w.Find(path);
        EXPECT_TRUE(go) << path;
        return *go;
    }
    FpsTarget& Target(const char* path = "Target") { return *Get(path).GetComponent<FpsTarget>(); }
    void Place(const char* path, Vector3 at) { Get(path).transform().SetPosition(at); }
    GameObject* Spawn(const std::string& tpl, Vector3 at) {
        GameObject* go = w.Instantiate(Template{tpl, lib->LoadTemplate(tpl)}, at, kIdentity);
        EXPECT_TRUE(go) << tpl;
        return go;
    }
    AllieSoldier& Free(Vector3 at, const std::string& tpl = "FreeSoldier") {
        return *Spawn(tpl, at)->GetComponent<AllieSoldier>();
    }
    void Pin(AllieSoldier& s, Vector3 at) {
        if (auto* agent = s.GetComponent<NavMeshAgent>()) agent->SetEnabled(false);
        s.transform().SetPosition(at);
    }
    void Wall(float z) {
        GameObject* wall = w.CreateGameObject("Wall");
        wall->transform().SetPosition({0, 1, z});
        wall->AddComponent<BoxCollider>()->size = {4, 4, 0.2f};
    }
    void Run(double seconds) {
        const double until = w.time.timeD + seconds - 1e-9;
        while (w.time.timeD < until) Step();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    Animator& Anims() { return *Get("Soldier/Model").GetComponent<Animator>(); }
    LineRenderer& Line(const char* name) {
        return *Get(std::string("Soldier/") + name).GetComponent<LineRenderer>();
    }
    Vector3 Muzzle() { return Get("Soldier/Muzzle").transform().position(); }
    Transform& Gun() { return Get("Soldier/Main Camera/Gun").transform(); }
};

}  // namespace

TEST_F(FpsArena, StartKeepsTheScenesMaterialsAndDrawsFireRateAndSixToNineDamageInEveryMode) {
    for (GameModes mode : {GameModes::FPS, GameModes::TPS, GameModes::TPS_Rewards}) {
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << " seed " << seed);
            Open(mode, seed);
            EXPECT_EQ(p->_animMnager.get(), &Anims());
            EXPECT_EQ(p->_cm.get(), p->GetComponent<CharacterMovements>());
            ASSERT_EQ(p->ModelMaterials.size(), 2u);  // as the scene lists them, outline kept
            EXPECT_EQ(p->ModelMaterials[1].name, "Outline Glow");
            EXPECT_EQ(p->GetMainMaterial(), &p->ModelMaterials[0]);
            EXPECT_GE(p->firePower, 0.1f);
            EXPECT_LE(p->firePower, 0.15f);
            EXPECT_GE(p->DamageByHit, 6);
            EXPECT_LE(p->DamageByHit, 9);
            EXPECT_EQ(p->DamageByHit, std::floor(p->DamageByHit));
            EXPECT_TRUE(p->Allies().empty());
        }
    }
}

TEST_F(FpsArena, TheSightLineRunsStraightAheadOfTheMuzzleEveryFrameTheAimLineIsLeftAlone) {
    LineRenderer& sight = Line("TargetLine");
    LineRenderer& aim = Line("AimLine");
    Step();
    ExpectNear(sight.GetPosition(0), Muzzle());
    ExpectNear(sight.GetPosition(1), Muzzle() + Vector3{0, 0, 3});
    // The soldier turns right: the line follows on the next frame.
    p->transform().SetEulerAngles({0, 90, 0});
    Step();
    ExpectNear(sight.GetPosition(0), Muzzle());
    ExpectNear(sight.GetPosition(1), Muzzle() + Vector3{3, 0, 0});
    EXPECT_EQ(aim.GetPosition(1), (Vector3{0, 0, 1}));  // the scene's points
}

TEST_F(FpsArena, ThreePickablesGrowTheGunFromAThirdOfItsSizeAndAFourthOnlyHeals) {
    Camera* cam = Camera::main(w);
    ASSERT_TRUE(cam);
    const Vector3 view0 = cam->transform().localPosition();
    const Vector3 muzzle0 = Muzzle();
    const float fire0 = p->firePower;
    const float walk0 = CharacterMovements::Instance->WalkSpeed;
    LineRenderer& sight = Line("TargetLine");
    p->Health = 70;

    const float grown[] = {0.45f, 0.55f, 0.65f, 0.65f};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const float growths = static_cast<float>(std::min(i + 1, 3));
        GameObject* gem = Spawn("Gem", {2, 0, 2});
        Run(0.8);  // collected, grown and arrived at the gun
        EXPECT_NEAR(Gun().localScale().x, grown[i], 1e-5);
        EXPECT_FALSE(gem->activeSelf());
        EXPECT_NEAR(glm::distance(gem->transform().position(), Gun().position()), 0, 1e-3);
        EXPECT_FLOAT_EQ(p->Health, 75 + 5 * i);

        EXPECT_NEAR(p->firePower, fire0 - 0.02f * growths, 1e-5);
        EXPECT_FLOAT_EQ(CharacterMovements::Instance->WalkSpeed, walk0 + 2 * growths);
        ExpectNear(cam->transform().localPosition(), view0 + Vector3{0, 0.2f, -0.4f} * growths);
        ExpectNear(Muzzle(), muzzle0 + Vector3{0, 1 / 7.5f, 0.5f} * growths);
        EXPECT_NEAR(sight.widthMultiplier, 1 + 0.1f * growths, 1e-5);
        EXPECT_NEAR(glm::distance(sight.GetPosition(0), sight.GetPosition(1)), 3 + growths, 1e-4);
        EXPECT_NEAR(p->bulletScale, 0.1f + 0.1f * growths, 1e-5);
        if (i == 1) {  // after two growths a shot is three tenths of its template's size
            w.input().SetMouseButton(1, true);
            Step();
            w.input().SetMouseButton(1, false);
            ASSERT_EQ(OwnShots(), 1u);
            ExpectNear(shots.back().scale, Vector3(0.3f), 1e-5f);
            ExpectNear(shots.back().at, Muzzle());
        }
    }
}

TEST_F(FpsArena, HoldingTheSecondaryButtonFiresOneShotPerFrameWhateverLiesAhead) {
    enum Ahead { kNothing, kWall, kTargetOutOfRange };
    for (Ahead ahead : {kNothing, kWall, kTargetOutOfRange}) {
        SCOPED_TRACE(ahead);
        Open();
        if (ahead == kWall) Wall(2);
        if (ahead == kTargetOutOfRange) Place("Target", {0, 0, 14.2f});
        Frames(3);
        EXPECT_EQ(p->IsInAttackMode(), ahead == kTargetOutOfRange);  // engaged, never fired on
        EXPECT_EQ(OwnShots(), 0u);

        w.input().SetMouseButton(1, true);
        Frames(10);
        w.input().SetMouseButton(1, false);
        Frames(5);
        const std::vector<ShotSeen> fired = ShotsBy(p->gameObject());
        ASSERT_EQ(fired.size(), 10u);
        for (size_t i = 0; i < fired.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(fired[i].frame, fired[0].frame + static_cast<long long>(i));
            ExpectNear(fired[i].at, Muzzle());
            ExpectNear(fired[i].scale, Vector3(0.1f), 1e-6f);
        }
        EXPECT_EQ(fireHaptics, 0);
    }
    // The shots fly along the muzzle's axis.
    GameObject* shot = w.Find("Shot");
    ASSERT_TRUE(shot);
    EXPECT_GT(shot->transform().position().z, Muzzle().z + 0.5f);
    EXPECT_NEAR(shot->transform().position().x, 0, 1e-3);
}

TEST_F(FpsArena, AFreeSoldierJoinsOnlyWhileStayingInsideTheVolumeNeverByBumpingOrEntering) {
    // Entering the volume recruits nobody; the next stay contact does, at slot radius 0.1.
    p->Health = 90;
    AllieSoldier& s = Free({3, 0, 3});
    Step();  // enter
    EXPECT_TRUE(p->Allies().empty());
    EXPECT_EQ(s.gameObject().tag, "Allie");
    Step();  // stay
    ASSERT_EQ(p->Allies().size(), 1u);
    EXPECT_TRUE(s.Parent == &p->gameObject());
    ASSERT_TRUE(s.AssignedPosition);
    EXPECT_NEAR(s.AssignedPosition->x, 0.1f, 1e-5);
    EXPECT_NEAR(s.AssignedPosition->z, 0, 1e-5);
    Run(0.5);
    EXPECT_FLOAT_EQ(p->Health, 95);

    // A rival's soldier that walks in is neither recruited nor engaged.
    AllieSoldier& foreign = Free({-20, 0, 20});
    Target("Rival").Recruit(foreign);
    Pin(foreign, {-4, 0, 2});
    Run(0.3);
    EXPECT_EQ(p->Allies().size(), 1u);
    EXPECT_FALSE(p->CurrentTarget);
    EXPECT_FALSE(p->IsInAttackMode());

    // Bumping into the body recruits nobody: with the volume switched off only the body is hit.
    Open();
    Get("Soldier/Sense").GetComponent<SphereCollider>()->SetEnabled(false);
    AllieSoldier& bumper = Free({0, 0, -3}, "BumpingSoldier");
    bumper.GetComponent<Rigidbody>()->AddForce({0, 0, 6}, ForceMode::Impulse);
    float closest = 100;
    for (int i = 0; i < 50; ++i) {
        Step();
        closest = std::min(closest, glm::distance(bumper.transform().position(), Vector3{}));
    }
    EXPECT_LT(closest, 0.95f);  // the bodies touched
    EXPECT_TRUE(p->Allies().empty());
    EXPECT_TRUE(bumper.IsSingle());
}

TEST_F(FpsArena, AShotCostsSixToNineInEveryModeSendsTheSquadAndNeverFlashes) {
    for (GameModes mode : {GameModes::FPS, GameModes::TPS, GameModes::TPS_Rewards}) {
        SCOPED_TRACE(int(mode));
        Open(mode);
        AllieSoldier& s = Free({3, 0, -3});
        Frames(2);
        ASSERT_EQ(p->Allies().size(), 1u);
        std::vector<Color> rendered;
        w.onRender = [&] { rendered.push_back(p->ModelMaterials[0].color); };

        GameObject& rival = Get("Rival");
        ASSERT_TRUE(LaunchShot(rival, {0, 1, 3}, {0, 0, -1}));
        Run(0.5);
        w.onRender = nullptr;
        EXPECT_GE(p->DamageByHit, 6);
        EXPECT_LE(p->DamageByHit, 9);
        EXPECT_FLOAT_EQ(p->Health, 100 - p->DamageByHit);
        EXPECT_FLOAT_EQ(Get("Soldier/HealthHolder/HealthBar").GetComponent<Image>()->fillAmount,
                        p->Health / 100);
        EXPECT_EQ(damageHaptics, 1);
        EXPECT_TRUE(s.ParentsAssignedTarget == &rival);  // the squad turns on the shooter
        ASSERT_FALSE(rendered.empty());
        for (const Color& c : rendered) EXPECT_EQ(c, (Color{0, 0, 1, 1}));
    }
}

TEST_F(FpsArena, DeathShowsTheDefeatPanelTakesTheSquadAlongAndSilencesTheSoldier) {
    AllieSoldier& s = Free({3, 0, -3});
    Frames(2);
    ASSERT_EQ(p->Allies().size(), 1u);
    p->Health = 5;
    p->DamageByHit = 7;
    p->TakeHit(&Get("Rival"));

    EXPECT_TRUE(p->IsDead());
    EXPECT_TRUE(gm->GameEndPanel->activeSelf());
    EXPECT_FALSE(gm->GameOverPanel->activeSelf());
    EXPECT_TRUE(s.Dead);
    EXPECT_TRUE(p->Allies().empty());
    EXPECT_FALSE(p->_cm->AllowMove);
    EXPECT_TRUE(Anims().GetBool("IsDead"));
    EXPECT_EQ(damageHaptics, 2);

    // The fallen soldier neither fires nor engages nor recruits any more.
    w.input().SetMouseButton(1, true);
    Place("Target", {0, 0, 8});
    Free({-3, 0, 3});
    Run(0.3);
    w.input().SetMouseButton(1, false);
    EXPECT_EQ(OwnShots(), 0u);
    EXPECT_FALSE(p->IsInAttackMode());
    EXPECT_TRUE(p->Allies().empty());
}

TEST_F(FpsArena, AnEngagementFiresFromTheMuzzleWithoutTurningTheModelAndEndsWithItsTarget) {
    k->EnemyCount = 1;  // a target going down is not the last enemy
    GameObject& target = Get("Target");
    Transform& model = Get("Soldier/Model").transform();
    Place("Target", {0.3f, 0, 8});
    Step();
    EXPECT_TRUE(p->IsInAttackMode());
    EXPECT_TRUE(p->CurrentTarget == &target);
    EXPECT_TRUE(Anims().GetBool("IsAiming"));
    EXPECT_FALSE(p->LookingEngine);  // no look routine in first person
    EXPECT_EQ(p->LookingAtSomething(), nullptr);
    EXPECT_TRUE(p->IsFiring());
    Run(0.5);
    const std::vector<ShotSeen> fired = ShotsBy(p->gameObject());
    ASSERT_GE(fired.size(), 3u);
    ExpectNear(fired[0].at, Muzzle());  // at the muzzle itself
    ExpectNear(fired[0].scale, Vector3(0.1f), 1e-6f);
    EXPECT_EQ(fireHaptics, static_cast<int>(fired.size()));
    EXPECT_NEAR(model.eulerAngles().y, 0, 1e-3);  // the model keeps facing ahead

    // The target walks out of the volume: the engagement ends at once, the routine soon.
    Place("Target", {0.3f, 0, 20});
    Step();
    EXPECT_FALSE(p->IsInAttackMode());
    EXPECT_FALSE(p->CurrentTarget);
    EXPECT_FALSE(Anims().GetBool("IsAiming"));
    Run(0.3);
    EXPECT_FALSE(p->FiringEngine);
    EXPECT_FALSE(p->IsFiring());

    // It comes back and dies: the soldier stands down without a victory.
    Place("Target", {0.3f, 0, 8});
    Run(0.2);
    ASSERT_TRUE(p->IsFiring());
    model.SetEulerAngles({0, 30, 0});
    Target().dead = true;
    Run(0.2);
    EXPECT_FALSE(p->FiringEngine);
    EXPECT_FALSE(p->IsInAttackMode());
    EXPECT_FALSE(Anims().GetBool("IsAiming"));
    EXPECT_NEAR(model.eulerAngles().y, 30, 1e-3);  // not turned back either
    EXPECT_FALSE(p->celebrating);

    // A target that vanishes mid-engagement leaves the aim line folded to the origin.
    Target().dead = false;
    Place("Target", {20, 0, 20});
    Step();
    Place("Target", {0.3f, 0, 8});
    Run(0.2);
    ASSERT_TRUE(p->IsInAttackMode());
    w.Destroy(&target);
    Frames(2);  // gone at the end of the first
    EXPECT_FALSE(p->IsInAttackMode());
    EXPECT_EQ(Line("AimLine").GetPosition(0), (Vector3{0, 0, 0}));
    EXPECT_EQ(Line("AimLine").GetPosition(1), (Vector3{0, 0, 0}));
}

TEST_F(FpsArena, AlliedSoldiersFireWhileTheLeadersFireRoutineRunsAndHoldFireAfterIt) {
    k->EnemyCount = 1;
    AllieSoldier& s = Free({3, 0, -3});
    Frames(2);
    ASSERT_EQ(p->Allies().size(), 1u);
    Place("Target", {0, 0, 8});
    Run(0.6);
    ASSERT_TRUE(p->FiringEngine);
    EXPECT_TRUE(p->IsFiring());
    EXPECT_GT(ShotsBy(s.gameObject()).size(), 0u);

    // A wall stops the leader's own shots, not its fire routine: the squad keeps firing.
    Wall(3);
    Run(0.2);
    const size_t leaderShots = OwnShots(), allyShots = ShotsBy(s.gameObject()).size();
    Run(0.6);
    EXPECT_EQ(OwnShots(), leaderShots);
    EXPECT_TRUE(p->IsFiring());
    EXPECT_GT(ShotsBy(s.gameObject()).size(), allyShots);

    // The target goes down: the routine ends and the squad holds its fire.
    Target().dead = true;
    Run(0.3);
    EXPECT_FALSE(p->FiringEngine);
    EXPECT_FALSE(p->IsFiring());
    const size_t allyAfter = ShotsBy(s.gameObject()).size();
    Run(0.6);
    EXPECT_EQ(ShotsBy(s.gameObject()).size(), allyAfter);
}

TEST_F(FpsArena, VictoryKeepsSquadGunAndViewBurstsAroundTheGunAndShowsThePanelSixSecondsOn) {
    AllieSoldier& s = Free({3, 0, -3});
    Frames(2);
    ASSERT_EQ(p->Allies().size(), 1u);
    Camera* cam = Camera::main(w);
    const Vector3 view = cam->transform().localPosition();
    Place("Target", {0, 0, 8});
    Run(0.3);
    ASSERT_TRUE(p->IsFiring());

    // The last enemy goes down: the fire routine ends and starts the victory.
    Target().dead = true;  // the scene counts no enemy of its own
    for (int i = 0; i < 100 && !p->celebrating; ++i) Step();
    ASSERT_TRUE(p->celebrating);
    EXPECT_EQ(w.time.timeScale, 1);
    const double began = w.time.realD;
    Animator& anims = Anims();
    EXPECT_FALSE(CharacterMovements::Instance->AllowMove);
    EXPECT_GE(anims.GetInteger("Celebration"), 1);
    EXPECT_LE(anims.GetInteger("Celebration"), 3);
    EXPECT_FLOAT_EQ(anims.GetLayerWeight(1), 1);

    // Bursts of the two-effect pass: noted by the real time they appeared at.
    std::vector<int> burstIds;
    std::vector<double> burstTimes;
    auto note = [&] {
        for (const auto& go : w.objects()) {
            if (go->name != "WinBurst") continue;
            const int id = go->GetInstanceID();
            if (std::find(burstIds.begin(), burstIds.end(), id) != burstIds.end()) continue;
            burstIds.push_back(id);
            burstTimes.push_back(w.time.realD - began);
            const Vector3 off = go->transform().position() - Gun().position();
            for (float v : {off.x, off.y, off.z}) EXPECT_NEAR(v, std::round(v), 1e-4);
            EXPECT_GE(off.x, -5);
            EXPECT_LE(off.x, 4);
            EXPECT_GE(off.y, 1);
            EXPECT_LE(off.y, 2);
            EXPECT_GE(off.z, -5);
            EXPECT_LE(off.z, 4);
        }
    };
    double panelAt = -1;
    while (w.time.realD - began < 12) {
        Step();
        note();
        if (panelAt < 0 && gm->GameOverPanel->activeSelf()) panelAt = w.time.realD - began;
        // The squad, the gun and the view stay; the sight line stays folded away.
        EXPECT_EQ(Line("TargetLine").GetPosition(1), (Vector3{0, 0, 0}));
    }
    EXPECT_NEAR(panelAt, 6, 2 * kStep + 1e-6);
    EXPECT_FALSE(p->celebrating);
    EXPECT_FALSE(gm->GameEndPanel->activeSelf());
    EXPECT_TRUE(s.gameObject().activeSelf());
    EXPECT_EQ(p->Allies().size(), 1u);
    EXPECT_TRUE(Gun().gameObject().activeSelf());
    ExpectNear(cam->transform().localPosition(), view);

    // A pass spawns one effect, waits 1 s, the other, 1 s, then pauses 0.2 s: passes begin
    // about 1, 3.2 and 5.4 s in. The third still spawns its second effect after the panel;
    // no fourth pass begins.
    ASSERT_EQ(burstTimes.size(), 6u);
    EXPECT_NEAR(burstTimes[0], 1, 2 * kStep + 1e-6);
    EXPECT_EQ(
        std::count_if(burstTimes.begin(), burstTimes.end(), [&](double t) { return t > panelAt; }),
        1);
    EXPECT_LT(burstTimes.back(), panelAt + 1.2);
}

TEST_F(FpsArena, EnemiesFallOnTheThirdOrFourthHitOfTheSoldiersShotsAndTheLastOneWins) {
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        Open(GameModes::FPS, seed);
        GameObject* go = Spawn("Enemy", {0, 0, 9});
        Ref<Enemy> enemy = go->GetComponent<Enemy>();
        Step();
        ASSERT_TRUE(enemy);
        ASSERT_EQ(k->EnemyCount, 1);
        const int damage = enemy->DamageByHit;
        EXPECT_GE(damage, 30);
        EXPECT_LE(damage, 49);

        // The enemy is removed in the frame of its death: the killing hit is the one after
        // the last drop seen, and must take the health that was left.
        int hits = 0;
        float health = enemy->currentHealth;
        const double until = w.time.timeD + 5;
        while (enemy && w.time.timeD < until) {
            Step();
            if (enemy && enemy->currentHealth < health) {
                hits += static_cast<int>(std::lround((health - enemy->currentHealth) / damage));
                health = enemy->currentHealth;
            }
        }
        ASSERT_FALSE(enemy);
        EXPECT_EQ(k->EnemiesDied, 1);
        EXPECT_GT(health, 0);
        EXPECT_LE(health, damage);
        EXPECT_EQ(hits + 1, damage >= 34 ? 3 : 4);
        Run(0.5);
        EXPECT_TRUE(p->celebrating);  // the fire routine ended on the last enemy
    }
}

// ---------------------------------------------------------------- the shipped arena

// The first-person arena of the shipped build (assets/shooter.json, index 2), as a player meets
// it: play runs before the start button though the soldier cannot walk yet, the eyes do not
// see the soldier's own body, and the gun, at a third of its size, grows three times.
TEST(ShippedFpsArena, TimeRunsBeforeStartTheEyesSkipTheBodyAndTheGunGrowsThreeTimes) {
    World w;
    auto lib = AssetLibrary::Open(HS_ASSETS_DIR, "shooter.json");
    w.SetSceneSource(lib);
    w.LoadSceneNow(2);
    w.Step(kStep);
    ASSERT_EQ(w.GetActiveScene().name, "shooter_fps");
    FPSPlayer* p = FPSPlayer::Instance.get();
    ASSERT_TRUE(p && GameManager::Instance);
    EXPECT_EQ(GameManager::Instance->GameMode, GameModes::FPS);

    // Before the start button: time runs, the enemies patrol, the joystick walks nobody.
    std::vector<Enemy*> enemies;
    w.FindObjectsOfType(enemies);
    std::vector<Vector3> posts;
    for (const Enemy* e : enemies) posts.push_back(e->transform().position());
    const Vector3 start = p->transform().position();
    w.input().SetJoystick({1, 0});
    for (int i = 0; i < 240; ++i) w.Step(kStep);
    w.input().SetJoystick({0, 0});
    EXPECT_EQ(w.time.timeScale, 1.0f);
    EXPECT_NEAR(w.time.timeD, 241 * kStep, 1e-3);
    EXPECT_FALSE(GameManager::Instance->gameStarted);
    EXPECT_EQ(p->transform().position(), start);
    int moved = 0;
    for (size_t i = 0; i < enemies.size(); ++i)
        moved += glm::distance(enemies[i]->transform().position(), posts[i]) > 1;
    EXPECT_GE(moved, 1);

    // The eyes: the main camera on the soldier's head leaves out layer 1, where the model stands
    // and where its FPSCamManager puts what blocks the view.
    Camera* cam = Camera::main(w);
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->transform().parent(), &p->transform());
    EXPECT_FALSE(cam->Draws(1));
    EXPECT_TRUE(cam->Draws(0));
    EXPECT_EQ(p->transform().GetChild(0)->gameObject().layer, 1);
    ASSERT_TRUE(p->GunPosition && p->TargetLine);
    EXPECT_EQ(p->GunPosition->transform().parent(), &cam->transform());

    // The arena's own pickable, dropped at the soldier's feet four times once play has begun:
    // the gun grows from 0.35 three times, the fourth only heals.
    GameManager::Instance->StartAction();
    const Template& gem = AppConstants::Instance->PickableTemplates.front();
    const float grown[] = {0.45f, 0.55f, 0.65f, 0.65f};
    for (float size : grown) {
        SCOPED_TRACE(size);
        w.Instantiate(gem, p->transform().position() + Vector3(1, 3, 1), kIdentity);
        for (int i = 0; i < 200; ++i) w.Step(kStep);  // armed after 2 s, then collected
        EXPECT_NEAR(p->GunPosition->transform().localScale().x, size, 1e-4);
    }
    EXPECT_NEAR(p->bulletScale, 0.4f, 1e-5);
    EXPECT_NEAR(p->TargetLineIntensity, 6, 1e-5);
}
