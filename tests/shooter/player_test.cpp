// The third-person player soldier through the frame loop, on the arena of
// tests/data/shooter/player: the soldier at the origin facing +z with a sensing sphere of
// radius 15, a target ("Enemy", tag "NPC") and a second leader ("Rival") waiting far away,
// free soldiers, a pickable, the shot and a burst effect as templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "engine/scene/asset_library.h"
#include "engine/ui/image.h"
#include "race/character_movements.h"
#include "race/support/bound_limits.h"
#include "shooter/allie_soldier.h"
#include "shooter/app_constants.h"
#include "shooter/bullet_behavior.h"
#include "shooter/cameras/arpg_camera_controller.h"
#include "shooter/game_manager.h"
#include "shooter/player.h"
#include "squad_fixture.h"
#include "tests/support/test_component.h"

namespace hs::testing {

// A stand-in combatant that a test can kill.
class MortalStandIn : public StandIn {
  public:
    // Tests write this field directly; IsDead() hands it on, so a target can die at a chosen
    // moment without taking damage.
    bool dead = false;
    bool IsDead() const override { return dead; }
};

// No test adds this component in code: Target() looks it up on objects that come with the loaded
// arena, so the registered name and fields have to go on matching that data.
HS_TEST_COMPONENT_NAMED(MortalStandIn, "PlayerTestTarget") {
    t.inherit<StandIn>();
    t.field("dead", &MortalStandIn::dead);
}

}  // namespace hs::testing

using namespace hs;
using hs::testing::MortalStandIn;

namespace {

// A Run(0.1) is five of these frames at normal time scale, and a wait in game time can end up to
// 0.02 s late.
constexpr float kStep = 0.02f;  // one fixed step per frame: contacts arrive frame by frame

// Opens the arena in TPS mode with seed 1 before each test. p, gm and k point into the currently
// loaded scene and Open() fetches them anew, so any other pointer or reference a test took before
// calling Open() again must be fetched again too.
struct PlayerArena : ::testing::Test {
    World w;
    std::shared_ptr<AssetLibrary> lib;
    Player* p = nullptr;
    GameManager* gm = nullptr;
    AppConstants* k = nullptr;
    // Runs in parallel with shotIds: entry i of both belongs to the same shot, so the two are
    // filled and cleared together.
    std::vector<double> shotTimes;  // game time of every shot the soldier fired
    std::vector<int> shotIds;
    int damageHaptics = 0;

    void SetUp() override {
        lib = AssetLibrary::Open(std::string(HS_TEST_DATA) + "/shooter/player");
        w.SetSceneSource(lib);
        w.services.haptics->onPlay = [this](const HapticPattern& h) {
            // Compares exactly, so just the patterns played at intensity 0.4f are counted and
            // other haptics pass unnoticed.
            if (h.intensity == 0.4f) ++damageHaptics;
        };
        // Comes last because loading needs the scene source set above, and the haptics hook should
        // already listen when the first frame runs.
        Open();
    }
    // Loads the arena in `mode`, runs its first frame and presses start.
    void Open(GameModes mode = GameModes::TPS, uint64_t seed = 1) {
        // The flag is static and outlives the world, so a test that switched it on would otherwise
        // leak into the next arena.
        PlayerSoldier::VictoryShortcut = false;
        // Seeding comes before the load so that each random draw made while loading or in the
        // first frame repeats from run to run.
        w.random().Seed(seed);
        w.LoadSceneNow(0);
        // Set between the load and the first frame: the instance exists by now, and what the
        // soldier draws at start depends on the mode, such as 6 to 9 damage in TPS but 1 in FPS.
        GameManager::Instance->GameMode = mode;
        w.Step(kStep);
        p = Player::Instance.get();
        gm = GameManager::Instance.get();
        k = AppConstants::Instance.get();
        ASSERT_TRUE(p && gm && k);
        gm->StartAction();
        // Tests reopen the arena in loops; without this, shots and haptics of the previous case
        // would count for the next one.
        shotTimes.clear();
        shotIds.clear();
        damageHaptics = 0;
    }
    // One frame; notes the soldier's new shots (they live for 3 s, far longer than a frame).
    void Step() {
        // The frame runs first and is searched afterwards, so a shot is booked with the time of
        // the frame that fired it.
        w.Step(kStep);
        for (const auto& go : w.objects()) {
            if (go->name != "Shot" || go->isMarkedForDestroy()) continue;
            auto* shot = go->GetComponent<BulletBehavior>();
            // Shots of other shooters carry another ParentGo and are left out.
            if (!shot || !(shot->ParentGo == &p->gameObject())) continue;
            const int id = go->GetInstanceID();
            // A shot that lives for 3 s turns up in about 150 successive searches; its id makes it
            // count once.
            if (std::find(shotIds.begin(), shotIds.end(), id) != shotIds.end()) continue;
            shotIds.push_back(id);
            shotTimes.push_back(w.time.timeD);
        }
    }
    void TearDown() override { PlayerSoldier::VictoryShortcut = false; }

    GameObject& Get(const std::string& path) {
        GameObject* go = w.Find(path);
        EXPECT_TRUE(go) << path;
        return *go;
    }
    MortalStandIn& Target(const char* path = "Enemy") {
        return *Get(path).GetComponent<MortalStandIn>();
    }
    // Jumps there at once. The contacts that result are seen by the frames that follow, so a test
    // has to step before it checks them.
    void Place(const char* path, Vector3 at) { Get(path).transform().SetPosition(at); }
    // A free soldier from a template of the fixture, standing at `at`.
    AllieSoldier& Free(Vector3 at, const std::string& tpl = "FreeSoldier") {
        GameObject* go = w.Instantiate(Template{tpl, lib->LoadTemplate(tpl)}, at, kIdentity);
        EXPECT_TRUE(go);
        return *go->GetComponent<AllieSoldier>();
    }
    // A soldier that can no longer walk, so a test can stand it where it likes.
    void Pin(AllieSoldier& s, Vector3 at) {
        // The agent goes off before the move; left on, it could steer the soldier away from its
        // new place.
        if (auto* agent = s.GetComponent<NavMeshAgent>()) agent->SetEnabled(false);
        s.transform().SetPosition(at);
    }
    void Run(double seconds) {
        // The 1e-9 absorbs rounding in the summed frame times, which could otherwise cost an extra
        // frame. The loop waits for game time, so it would not end while time is frozen; those
        // parts of the tests use Frames() or RunReal().
        const double until = w.time.timeD + seconds - 1e-9;
        while (w.time.timeD < until) Step();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    void RunReal(double seconds) {
        // Real time moves on even at time scale 0. A negative duration runs no frame at all.
        const double until = w.time.realD + seconds - 1e-9;
        while (w.time.realD < until) Step();
    }
    Animator& Anims() { return *Get("Soldier/Model").GetComponent<Animator>(); }
};

}  // namespace

TEST_F(PlayerArena, StartTakesTheModelsAnimatorAndColoursAndDrawsFireRateAndDamage) {
    struct Case {
        GameModes mode;
        float minDamage, maxDamage;
    };
    const Case cases[] = {
        {GameModes::TPS, 6, 9}, {GameModes::TPS_Rewards, 6, 9}, {GameModes::FPS, 1, 1}};
    for (const Case& c : cases) {
        // Four seeds in three modes make twelve arenas, so the ranges below are checked against
        // several draws and not a single lucky one.
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " seed " << seed);
            Open(c.mode, seed);
            EXPECT_EQ(p->_animMnager.get(), &Anims());
            EXPECT_EQ(p->_cm.get(), p->GetComponent<CharacterMovements>());
            ASSERT_EQ(p->ModelMaterials.size(), 2u);  // the outline material is left out
            EXPECT_EQ(p->ModelMaterials[0].name, "PlayerBlue");
            // Compares addresses: the main material must be the soldier's own first entry, not a
            // copy of it.
            EXPECT_EQ(p->GetMainMaterial(), &p->ModelMaterials[0]);
            EXPECT_GE(p->firePower, 0.1f);
            EXPECT_LE(p->firePower, 0.15f);
            EXPECT_GE(p->DamageByHit, c.minDamage);
            EXPECT_LE(p->DamageByHit, c.maxDamage);
            // The damage is drawn in whole points: 7 passes, 7.5 would not.
            EXPECT_EQ(p->DamageByHit, std::floor(p->DamageByHit));
            EXPECT_TRUE(p->Allies().empty());
        }
    }
}

TEST_F(PlayerArena, FiresOnlyAtTargetsWithinShootingRangeOnAClearLine) {
    struct Case {
        float distance;
        float wallAt;  // 0: no wall
        bool fires;
    };
    // All three distances lie inside the sensing radius of 15, so each target is engaged. 13 is
    // within shooting range and 14 is beyond it; 8 would be in range, but the wall at 4 cuts the
    // line.
    const Case cases[] = {{13, 0, true}, {14, 0, false}, {8, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "target at " << c.distance << " wall " << c.wallAt);
        Open();
        if (c.wallAt > 0) {
            GameObject* wall = w.CreateGameObject("Wall");
            // With its size of 4 the wall covers x from -2 to 2 and y from -1 to 3, and it stands
            // before the enemy arrives, so no early shot can slip through.
            wall->transform().SetPosition({0, 1, c.wallAt});
            wall->AddComponent<BoxCollider>()->size = {4, 4, 0.2f};
        }
        Place("Enemy", {0, 0, c.distance});
        Run(0.5);
        EXPECT_TRUE(p->IsInAttackMode());  // engaged by the contact either way
        EXPECT_TRUE(p->CurrentTarget == w.Find("Enemy"));
        EXPECT_EQ(!shotTimes.empty(), c.fires);
        EXPECT_EQ(p->IsFiring(), c.fires);
    }
}

TEST_F(PlayerArena, AShotLeavesOneUnitAboveTheMuzzleOwnedByTheSoldier) {
    Place("Enemy", {0, 0, 8});
    while (shotTimes.empty() && w.time.timeD < 1) Step();
    // The loop above stops in the frame of the first shot, before the bullet has flown on, which
    // is why its position can still be compared with the muzzle. The limit of 1 s ends the wait if
    // nothing is fired.
    ASSERT_EQ(shotTimes.size(), 1u);
    GameObject* shot = w.Find("Shot");
    ASSERT_TRUE(shot);
    const Vector3 muzzle = Get("Soldier/Model/Muzzle").transform().position();
    const Vector3 at = shot->transform().position();
    EXPECT_NEAR(at.x, muzzle.x, 1e-4);
    EXPECT_NEAR(at.y, muzzle.y + 1, 1e-4);
    EXPECT_NEAR(at.z, muzzle.z, 1e-4);
    EXPECT_TRUE(shot->GetComponent<BulletBehavior>()->ParentGo == &p->gameObject());
}

TEST_F(PlayerArena, OwnAlliedSoldiersBlockTheLineOfFireForeignOnesAreShotAt) {
    for (bool own : {true, false}) {
        SCOPED_TRACE(own ? "own ally ahead" : "a rival's ally ahead");
        Open();
        // The distance is about 28.3, well over the radius of 15, so the soldier is not recruited
        // before the case decides whose ally it becomes.
        AllieSoldier& s = Free({-20, 0, 20});  // outside the sensing sphere
        Run(1.1);                              // settled as a free soldier
        if (own) {
            s.transform().SetPosition({3, 0, 3});
            Run(0.1);  // recruited by the contact
            ASSERT_EQ(p->Allies().size(), 1u);
        } else {
            Target("Rival").Recruit(s);
        }
        // Both cases end with the same tag, so the tag cannot tell own from foreign; the different
        // outcome below has to come from whom the soldier follows.
        ASSERT_EQ(s.gameObject().tag, "Partner");
        Place("Enemy", {0, 0, 10});
        Run(0.1);
        ASSERT_TRUE(p->CurrentTarget == w.Find("Enemy"));
        Pin(s, {0, 0, 6});  // steps into the line of fire
        Run(0.05);
        // Drops the shots fired while the line was still open; what counts is the half second
        // after the ally has stepped in.
        shotTimes.clear();
        Run(0.5);
        EXPECT_TRUE(p->CurrentTarget == w.Find("Enemy"));
        EXPECT_EQ(shotTimes.empty(), own);
    }
}

TEST_F(PlayerArena, FiresOnceEveryFirePowerSecondsOfGameTimeAndNotWhileTimeIsFrozen) {
    // Replaces the random draw by a fixed value: gaps then lie between 0.12 and 0.14 s, and 1.2 s
    // leaves room for at least 8 shots.
    p->firePower = 0.12f;
    Place("Enemy", {0, 0, 8});
    Run(1.2);
    ASSERT_GE(shotTimes.size(), 8u);
    for (size_t i = 1; i < shotTimes.size(); ++i) {
        const double gap = shotTimes[i] - shotTimes[i - 1];
        EXPECT_GE(gap, 0.12 - 1e-6) << i;
        EXPECT_LE(gap, 0.12 + kStep + 1e-6) << i;  // waits end on frame boundaries
    }

    gm->gameStarted = false;  // the match manager holds time at 0
    const size_t fired = shotTimes.size();
    // Counted in frames because game time stands still. At normal speed these would be 2.4 s,
    // enough for many shots.
    Frames(120);
    EXPECT_EQ(w.time.timeScale, 0);
    EXPECT_EQ(shotTimes.size(), fired);
    EXPECT_TRUE(p->IsInAttackMode());
}

TEST_F(PlayerArena, RecruitsTakeTenSlotsOnACircleAndTheEleventhStartsItAgain) {
    std::vector<AllieSoldier*> squad;
    for (int i = 0; i < 11; ++i) {
        const float a = static_cast<float>(i) * 0.5f;
        // Angles half a radian apart end at 5, short of a full turn, so no two soldiers share a
        // spot. At 5 units all are near enough to join on entering.
        squad.push_back(&Free({5 * std::cos(a), 0, 5 * std::sin(a)}));
    }
    Step();  // all enter at once, in the order they were made
    ASSERT_EQ(p->Allies().size(), 11u);
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(p->Allies()[i].AllieObject == &squad[i]->gameObject());
        EXPECT_TRUE(p->Allies()[i].Position == &p->gameObject());
        EXPECT_EQ(p->Allies()[i].SoldierInfo.get(), squad[i]);
        EXPECT_TRUE(squad[i]->Parent == &p->gameObject());
        // Slots are 36 degrees apart: soldier 3 stands at 108 degrees, and soldier 10 gets 10 % 10
        // = 0, the same place as soldier 0.
        const float a = static_cast<float>(i % 10) * 36 * 3.14159265f / 180;
        ASSERT_TRUE(squad[i]->AssignedPosition);
        EXPECT_NEAR(squad[i]->AssignedPosition->x, 0.1f * std::cos(a), 1e-5);
        EXPECT_NEAR(squad[i]->AssignedPosition->z, 0.1f * std::sin(a), 1e-5);
    }
    // A stay contact never lists a soldier twice.
    Run(0.2);
    EXPECT_EQ(p->Allies().size(), 11u);
    // Dumps and watches show the squad by object paths.
    const Json dumped = Registry::Of<Player>().FindField("Allies")->dump(*p);
    ASSERT_EQ(dumped.size(), 11u);
    EXPECT_EQ(dumped[0], "FreeSoldier");
}

TEST_F(PlayerArena, AFreeSoldierBeyondTenUnitsJoinsOnTheStayContactNotOnEntering) {
    struct Case {
        float distance;
        bool byEnter;
    };
    // Both distances are inside the sphere of radius 15, so both soldiers touch it; the ten-unit
    // limit applies to the enter contact alone.
    for (const Case& c : {Case{10.5f, false}, Case{9.5f, true}}) {
        SCOPED_TRACE(c.distance);
        Open();
        Free({c.distance, 0, 0});
        Step();  // enter
        EXPECT_EQ(p->Allies().size(), c.byEnter ? 1u : 0u);
        Step();  // stay
        EXPECT_EQ(p->Allies().size(), 1u);
    }
}

TEST_F(PlayerArena, ASoldierThatFollowsAnotherLeaderIsNeverRecruited) {
    AllieSoldier& s = Free({-20, 0, 20});
    Target("Rival").Recruit(s);
    Pin(s, {4, 0, 0});
    // Long enough for the enter contact and many stay contacts, so both ways of recruiting are
    // covered.
    Run(0.3);
    EXPECT_TRUE(p->Allies().empty());
    EXPECT_TRUE(s.Parent == w.Find("Rival"));
}

TEST_F(PlayerArena, EachRecruitHealsOnePointEveryTenthOfASecondUpToAHundred) {
    struct Case {
        float health;
        std::vector<float> expected;  // right after joining, then at +0.05, 0.15, 0.25, 0.6 s
    };
    // Joining gives the first point at once. From 50 the bar reads 51, then 52 after 0.15 s, 53
    // after 0.25 s and 55 by 0.6 s; from 97 it stops at 100.
    const Case cases[] = {
        {97, {98, 98, 99, 100, 100}}, {100, {100, 100, 100, 100, 100}}, {50, {51, 51, 52, 53, 55}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        Open();
        p->Health = c.health;
        Free({3, 0, 3});
        Step();
        ASSERT_EQ(p->Allies().size(), 1u);
        std::vector<float> seen{p->Health};
        // These are the gaps between the samples, adding up to 0.05, 0.15, 0.25 and 0.6 s. The
        // first three fall midway between two healing points, so a wait that ends a frame late
        // does not change the reading.
        for (double wait : {0.05, 0.1, 0.1, 0.35}) {
            Run(wait);
            seen.push_back(p->Health);
        }
        EXPECT_EQ(seen, c.expected);
        EXPECT_FLOAT_EQ(Get("Soldier/HealthHolder/HealthBar").GetComponent<Image>()->fillAmount,
                        c.health < 100 ? p->Health / 100 : 1);
    }
}

TEST_F(PlayerArena, AHitFlashesCallsTheSquadAndCostsHealthUnlessInvincible) {
    for (bool invincible : {false, true}) {
        SCOPED_TRACE(invincible ? "invincible" : "vulnerable");
        Open();
        p->invincible = invincible;
        AllieSoldier& s = Free({3, 0, 3});
        Step();
        ASSERT_EQ(p->Allies().size(), 1u);
        GameObject& shooter = Get("Rival");

        p->TakeHit(&shooter);
        // Health starts at its cap of 100, so healing from the new recruit cannot blur the sum: a
        // damage of 7 leaves 93 and a bar of 0.93. Invincibility spares the health alone; the
        // checks below hold in both cases.
        EXPECT_FLOAT_EQ(p->Health, invincible ? 100 : 100 - p->DamageByHit);
        EXPECT_FLOAT_EQ(Get("Soldier/HealthHolder/HealthBar").GetComponent<Image>()->fillAmount,
                        p->Health / 100);
        EXPECT_TRUE(p->BlinkingEngine);
        // The flash uses 255 where ordinary colours use 1, and the comparison is exact, so
        // rescaling the red would fail here.
        EXPECT_EQ(p->smr->materials[0].color, (Color{255, 0, 0, 1}));
        EXPECT_EQ(damageHaptics, 1);
        EXPECT_TRUE(s.ParentsAssignedTarget == &shooter);  // the squad turns on the shooter
        EXPECT_FALSE(p->IsDead());
    }
}

TEST_F(PlayerArena, TheHitFlashShowsInExactlyOneRenderedFrame) {
    std::vector<Color> rendered;
    // Records what the material shows at the moment of rendering, since a flash that came and went
    // between two renders would not be visible to a player.
    w.onRender = [&] { rendered.push_back(p->smr->materials[0].color); };
    Frames(2);
    p->TakeHit(&Get("Rival"));
    Frames(1);
    p->TakeHit(&Get("Rival"));  // while the flash routine still runs: no second flash
    Frames(4);
    p->TakeHit(&Get("Rival"));  // later: a new flash
    Frames(3);
    const Color blue{0, 0, 1, 1}, red{255, 0, 0, 1};
    // The frames fall as 2 + 1 + 4 + 3: two blue, the flash, four blue although the second hit
    // came before them, then the third hit's flash and two blue.
    EXPECT_EQ(rendered,
              (std::vector<Color>{blue, blue, red, blue, blue, blue, blue, red, blue, blue}));
    EXPECT_EQ(p->ModelMaterials[0].color, blue);
    // Each of the three hits plays its haptic, including the one that gave no flash.
    EXPECT_EQ(damageHaptics, 3);
}

TEST_F(PlayerArena, TheSquadIsSharedOutAgainstTheTargetsOwnSquad) {
    struct Case {
        int enemyAllies;
        std::vector<int> expected;  // per own ally: index of the enemy ally, -1 the enemy, -2 none
    };
    // Two foreign allies occupy the first two soldiers and leave the third without a target. With
    // none, all three go for the enemy itself. With four, the last one comes round to soldier 0
    // and replaces index 0 there, hence 3, 1, 2.
    const Case cases[] = {{2, {0, 1, -2}}, {0, {-1, -1, -1}}, {4, {3, 1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enemyAllies);
        Open();
        std::vector<AllieSoldier*> theirs;
        for (int i = 0; i < c.enemyAllies; ++i) {
            AllieSoldier& s = Free({-20.0f + 2 * i, 0, 24});
            Target("Enemy").Recruit(s);
            // Pinned far outside the sensing sphere, so that the enemy's squad can neither walk in
            // nor draw the player's attention.
            Pin(s, {-24.0f + 2 * i, 0, 24});
            theirs.push_back(&s);
        }
        std::vector<AllieSoldier*> mine;
        for (int i = 0; i < 3; ++i) mine.push_back(&Free({-3.0f + 3 * i, 0, -3}));
        Step();
        ASSERT_EQ(p->Allies().size(), 3u);

        // The enemy arrives after both squads are complete, because the sharing out checked here
        // happens when the target is engaged.
        Place("Enemy", {0, 0, 8});
        Step();
        ASSERT_TRUE(p->CurrentTarget == w.Find("Enemy"));
        for (size_t i = 0; i < mine.size(); ++i) {
            SCOPED_TRACE(i);
            const int e = c.expected[i];
            GameObject* want = e >= 0    ? &theirs[e]->gameObject()
                               : e == -1 ? w.Find("Enemy")
                                         : nullptr;
            EXPECT_EQ(mine[i]->ParentsAssignedTarget.get(), want);
        }
    }
}

TEST_F(PlayerArena, APickableHealsFliesToTheGunAndGrowsItWhileItIsSmall) {
    struct Case {
        float gunScale, grownScale;
        float fireSaving;
    };
    // A gun at 0.55 grows by 0.1 and cuts 0.02 s from the wait between shots; at 0.65 it is full
    // grown and both stay as they are. The healing is the same either way.
    const Case cases[] = {{0.55f, 0.65f, 0.02f}, {0.65f, 0.65f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gunScale);
        Open();
        Transform& gun = Get("Soldier/Model/Gun").transform();
        gun.SetLocalScale(Vector3(c.gunScale));
        p->Health = 90;
        const float fireBefore = p->firePower;
        GameObject* gem =
            w.Instantiate(Template{"Gem", lib->LoadTemplate("Gem")}, Vector3{2, 0, 2}, kIdentity);
        ASSERT_TRUE(gem);
        Step();
        EXPECT_FLOAT_EQ(p->Health, 91);
        EXPECT_FALSE(gem->GetComponent<BoxCollider>()->enabled());  // collected once
        EXPECT_NEAR(p->firePower, fireBefore - c.fireSaving, 1e-6);

        Run(0.3);
        EXPECT_NEAR(gun.localScale().x, c.grownScale, 1e-5);
        EXPECT_TRUE(gem->activeSelf());  // still on its way
        Run(0.3);
        EXPECT_FALSE(gem->activeSelf());  // arrived at the gun
        // The position can still be read after the pickable is switched off, and it shows that it
        // ended at the gun and did not vanish on the way.
        EXPECT_NEAR(glm::distance(gem->transform().position(), gun.position()), 0, 1e-3);
        EXPECT_FLOAT_EQ(p->Health, 95);
    }
}

TEST_F(PlayerArena, HoldingTheSecondaryButtonWinsOnlyWithTheDeveloperShortcut) {
    for (bool shortcut : {false, true}) {
        SCOPED_TRACE(shortcut ? "shortcut on" : "shortcut off");
        Open();
        // Has to follow Open(), which clears the flag.
        PlayerSoldier::VictoryShortcut = shortcut;
        w.input().SetMouseButton(1, true);
        Frames(3);
        w.input().SetMouseButton(1, false);
        EXPECT_EQ(p->celebrating, shortcut);
        EXPECT_EQ(p->GunPosition->activeSelf(), !shortcut);
        EXPECT_EQ(CharacterMovements::Instance->AllowMove, !shortcut);
    }
}

TEST_F(PlayerArena, VictoryRemovesTheSquadInRealTimeFliesTheCameraAndShowsThePanel) {
    // These references turn false once their object is destroyed, which is what present() counts;
    // plain pointers would dangle.
    std::vector<Ref<GameObject>> squad;
    for (int i = 0; i < 4; ++i) squad.push_back(&Free({-3.0f + 2 * i, 0, -3}).gameObject());
    Step();
    ASSERT_EQ(p->Allies().size(), 4u);
    auto* orbit = Get("Main Camera").GetComponent<ARPGCameraController>();
    orbit->SetEnabled(true);
    const float startDistance = orbit->startingDistance;
    auto present = [&] {
        return std::count_if(squad.begin(), squad.end(), [](auto& r) { return bool(r); });
    };

    // With time frozen only the real-time steps move on.
    gm->gameStarted = false;
    Step();
    ASSERT_EQ(w.time.timeScale, 0);
    PlayerSoldier::VictoryShortcut = true;
    w.input().SetMouseButton(1, true);
    Step();
    w.input().SetMouseButton(1, false);
    // Taken right after the frame that started the victory; the removal times below are measured
    // from here.
    const double began = w.time.realD;

    Animator& anims = Anims();
    EXPECT_TRUE(p->celebrating);
    EXPECT_FLOAT_EQ(anims.GetFloat("Speed"), 0);
    EXPECT_FALSE(anims.GetBool("IsAiming"));
    EXPECT_GE(anims.GetInteger("Celebration"), 1);
    EXPECT_LE(anims.GetInteger("Celebration"), 3);
    EXPECT_FLOAT_EQ(anims.GetLayerWeight(1), 1);
    EXPECT_FALSE(Get("Bounds").GetComponent<BoundLimits>()->enabled());
    auto* bound = Get("Bounds").GetComponent<LineRenderer>();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bound->GetPosition(i), (Vector3{0, 0, 0}));

    // The first of the four goes in the very frame of the victory, without a wait.
    EXPECT_EQ(present(), 3);
    // One soldier leaves every 0.1 s of real time. Sampling halfway between two removals keeps the
    // counts clear of frame rounding.
    for (auto [at, left] : {std::pair{0.05, 3}, {0.15, 2}, {0.25, 1}, {0.35, 0}}) {
        // Waits for an absolute moment after the start, so the overshoot of one wait does not add
        // to the next.
        RunReal(began + at - w.time.realD);
        EXPECT_EQ(present(), left) << at;
        EXPECT_FLOAT_EQ(orbit->startingDistance, startDistance) << at;
    }
    EXPECT_EQ(p->Allies().size(), 4u);  // the entries stay
    RunReal(0.1);
    EXPECT_LT(orbit->startingDistance, startDistance);  // pulled in after 0.4 s
    RunReal(0.2);
    EXPECT_LE(orbit->startingDistance, 20);  // whole steps from where the framing stood
    EXPECT_GT(orbit->startingDistance, 19);
    EXPECT_TRUE(orbit->enabled());
    RunReal(1);
    EXPECT_FALSE(orbit->enabled());
    const Vector3 camAt = Get("Main Camera").transform().position();
    auto bursts = [&] {  // the repeating effects, spawned as root objects
        return std::count_if(w.objects().begin(), w.objects().end(), [](auto& go) {
            return go->name == "Burst" && !go->transform().parent();
        });
    };
    const auto burstsBefore = bursts();
    RunReal(1);
    EXPECT_GT(glm::distance(Get("Main Camera").transform().position(), camAt), 0.1f);
    EXPECT_GT(bursts(), burstsBefore);
    EXPECT_FALSE(gm->GameOverPanel->activeSelf());  // ten seconds of game time to go

    gm->gameStarted = true;
    // The ten seconds begin to pass now that time runs again; the real seconds spent above did not
    // count. 9.9 and then 0.2 more close in on the moment from both sides.
    Run(9.9);
    EXPECT_FALSE(gm->GameOverPanel->activeSelf());
    Run(0.2);
    EXPECT_TRUE(gm->GameOverPanel->activeSelf());
    EXPECT_FALSE(p->celebrating);
    const Vector3 camRests = Get("Main Camera").transform().position();
    Run(1.5);
    EXPECT_EQ(Get("Main Camera").transform().position(), camRests);  // the flight has ended
}

TEST_F(PlayerArena, DeathShowsTheDefeatTakesTheSquadAlongAndStopsEverythingButBumping) {
    AllieSoldier& s = Free({3, 0, 3});
    Step();
    ASSERT_EQ(p->Allies().size(), 1u);
    // Health and damage are fixed after the recruit has joined, so its first healing point cannot
    // shift the result: 5 - 7 = -2, which is kept below zero.
    p->Health = 5;
    p->DamageByHit = 7;
    p->TakeHit(&Get("Rival"));

    EXPECT_TRUE(p->IsDead());
    EXPECT_FLOAT_EQ(p->Health, -2);
    EXPECT_TRUE(gm->GameEndPanel->activeSelf());
    EXPECT_FALSE(gm->GameOverPanel->activeSelf());
    EXPECT_TRUE(s.Dead);
    EXPECT_TRUE(p->Allies().empty());
    EXPECT_FALSE(p->_cm->AllowMove);
    EXPECT_TRUE(Anims().GetBool("IsDead"));
    // A plain hit plays one such pattern; the deadly one plays two.
    EXPECT_EQ(damageHaptics, 2);
    // No frame has run since the hit, so death itself must undo the red and cannot leave it to the
    // flash routine.
    EXPECT_EQ(p->ModelMaterials[0].color, (Color{0, 0, 1, 1}));  // colours back at once
    EXPECT_EQ(p->smr->materials[0].color, (Color{0, 0, 1, 1}));

    p->TakeHit(&Get("Rival"));  // the dead ignore hits
    EXPECT_FLOAT_EQ(p->Health, -2);
    EXPECT_EQ(damageHaptics, 2);

    // Nothing is engaged or recruited by the sensing sphere any more...
    Place("Enemy", {0, 0, 8});
    Free({-3, 0, 3});
    Run(0.3);
    EXPECT_FALSE(p->IsInAttackMode());
    EXPECT_TRUE(shotTimes.empty());
    EXPECT_TRUE(p->Allies().empty());
    // ...but a soldier that bumps into the body still joins, in a slot of radius 0.5.
    AllieSoldier& bumper = Free({0, 0, -3}, "BumpingSoldier");
    bumper.GetComponent<Rigidbody>()->AddForce({0, 0, 6}, ForceMode::Impulse);
    Run(1);
    ASSERT_EQ(p->Allies().size(), 1u);
    EXPECT_TRUE(p->Allies()[0].AllieObject == &bumper.gameObject());
    ASSERT_TRUE(bumper.AssignedPosition);
    // The first slot lies at angle 0, so x is the whole radius and z is 0. The soldier left
    // standing at (-3, 0, 3) did not join, or the bumper would not be entry 0.
    EXPECT_NEAR(bumper.AssignedPosition->x, 0.5f, 1e-5);
    EXPECT_NEAR(bumper.AssignedPosition->z, 0, 1e-5);
}

TEST_F(PlayerArena, AnEngagementFollowsItsTargetInLeavingAndDying) {
    int logLines = 0;  // the aim ray's diagnostics stay off unless a developer asks
    w.log().AddSink([&](LogLevel, const std::string&) { ++logLines; });
    auto* aim = Get("Soldier/AimLine").GetComponent<LineRenderer>();
    const Vector3 muzzle = Get("Soldier/Model/Muzzle").transform().position();
    Step();
    // With nothing ahead the ray is drawn 15.5 units long, counted from the muzzle.
    EXPECT_NEAR(aim->GetPosition(1).z, muzzle.z + 15.5f, 1e-4);  // nothing ahead
    EXPECT_EQ(aim->startColor, Colors::white);

    GameObject& enemy = Get("Enemy");
    Place("Enemy", {0, 0, 8});
    Step();
    EXPECT_TRUE(p->IsInAttackMode());
    EXPECT_TRUE(p->CurrentTarget == &enemy);
    EXPECT_TRUE(p->GetAttackTarget() == &enemy);
    EXPECT_TRUE(Anims().GetBool("IsAiming"));
    EXPECT_EQ(p->LookingAtSomething(), &enemy.transform());
    EXPECT_EQ(aim->startColor, Colors::green);
    EXPECT_EQ(aim->endColor, Colors::green);
    // The enemy stands at 8 and the ray ends on the near side of its body, half a unit earlier.
    EXPECT_NEAR(aim->GetPosition(1).z, 7.5f, 1e-3);  // the target's body
    EXPECT_TRUE(p->IsFiring());

    // A second enemy coming close changes nothing.
    Place("Rival", {2, 0, 6});
    Run(0.2);
    EXPECT_TRUE(p->CurrentTarget == &enemy);
    // Sent away again before the enemy leaves; otherwise the soldier could engage it next and the
    // checks for standing down would fail.
    Place("Rival", {-28, 0, -28});

    // The target walks out of the sensing sphere.
    Place("Enemy", {0, 0, 20});
    Step();
    EXPECT_FALSE(p->IsInAttackMode());
    EXPECT_FALSE(p->CurrentTarget);
    EXPECT_FALSE(Anims().GetBool("IsAiming"));
    Run(0.3);
    EXPECT_FALSE(p->FiringEngine);
    EXPECT_FALSE(p->LookingEngine);
    EXPECT_EQ(aim->startColor, Colors::green);  // stays green

    // It comes back and dies: the fire routine ends and the soldier stands down.
    for (int died : {0, 1}) {
        SCOPED_TRACE(died);
        Target().dead = false;
        Place("Enemy", {0, 0, 8});
        Run(0.2);
        ASSERT_TRUE(p->IsFiring());
        // The count is set before the target dies, because the soldier compares it with the
        // scene's one enemy when it stands down: 0 means the match goes on, 1 means victory.
        k->EnemiesDied = died;  // the scene counts one enemy
        Target().dead = true;
        Run(0.2);
        EXPECT_FALSE(p->FiringEngine);
        EXPECT_FALSE(p->IsInAttackMode());
        EXPECT_FALSE(p->CurrentTarget);
        EXPECT_FALSE(Anims().GetBool("IsAiming"));
        EXPECT_EQ(p->celebrating, died == 1);  // the last enemy down starts the victory
        // A dead target is not engaged again.
        p->Attack(enemy.GetComponent<CapsuleCollider>());
        EXPECT_FALSE(p->IsInAttackMode());
        // Leaving the sphere lets the next round begin with a fresh contact when the enemy returns
        // alive.
        Place("Enemy", {0, 0, 20});
        Step();
    }
    EXPECT_EQ(logLines, 0);
}
