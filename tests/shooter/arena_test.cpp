// The shipped squad-shooter arenas (assets/shooter.json), checked for what a level designer must
// get right: each arena is loaded into a real world and looked over (the match managers, the
// player soldier and its camera, the enemies with their sensors and the layers those search,
// the cover that hides soldiers and stops shots, the free soldiers on a navigation mesh that
// covers the match's spawn rectangle, the panels and their buttons), and then played through
// the runner: the autopilot must win every arena, and a player who presses start and stands
// still must be found and lose the first one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "app/haptics_n_sound_manager.h"
#include "engine/engine.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/asset_library.h"
#include "engine/ui/button.h"
#include "race/character_movements.h"
#include "race/support/bound_limits.h"
#include "shooter/allie_soldier.h"
#include "shooter/app_constants.h"
#include "shooter/cameras/arpg_camera_controller.h"
#include "shooter/cameras/fps_cam_manager.h"
#include "shooter/detection_zone.h"
#include "shooter/enemy.h"
#include "shooter/field_of_view.h"
#include "shooter/game_manager.h"
#include "shooter/player.h"
#include "shooter/player_soldier.h"
#include "tests/support/cli_test_support.h"

namespace {

using namespace hs;

struct ShippedArena {
    int index;  // in assets/shooter.json
    const char* name;
    GameModes mode;
    // Game seconds by which the autopilot must have won: its victory came at 38.5 s (TPS),
    // 84.4 s (TPS_Rewards) and 32.9 s (FPS) when these limits were set, which leaves it room.
    int victoryBy;
};

void PrintTo(const ShippedArena& a, std::ostream* os) {
    *os << a.name;
}

// Every arena of the shooter build (the checks below go through the soldier both player kinds
// share; only the orbit camera belongs to the third person).
const ShippedArena kArenas[] = {
    {0, "shooter_tps", GameModes::TPS, 50},
    {1, "shooter_tps_rewards", GameModes::TPS_Rewards, 105},
    {2, "shooter_fps", GameModes::FPS, 45},
};

constexpr float kFrame = 1.0f / 60;

// The match drops free soldiers anywhere in this rectangle, at height 1.
constexpr int kSpawnXMin = -123, kSpawnXMax = -6, kSpawnZMin = -50, kSpawnZMax = 63;
// The navigation areas the soldiers walk (0 and the road's 3); enemies wander with this mask.
constexpr int kWalkAreas = 9;
// A spawn point may fall into a cover wall; the mesh keeps a soldier's radius clear of walls,
// so the nearest walkable point of such a spot lies a little over a wall's half-thickness plus
// that radius away.
constexpr float kNearestWalkable = 1.5f;

float Flat(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

bool InMask(int mask, int layer) {
    return (mask >> layer) & 1;
}

bool IsCombatant(const GameObject& go) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (dynamic_cast<const IBlastTarget*>(c.get())) return true;
    return false;
}

class ShippedArenaLayout : public ::testing::TestWithParam<ShippedArena> {
  protected:
    World w;
    std::vector<std::string> problems;  // warnings and errors of the log

    void SetUp() override {
        w.log().AddSink([this](LogLevel level, const std::string& text) {
            if (level != LogLevel::Info) problems.push_back(text);
        });
        auto lib = AssetLibrary::Open(HS_ASSETS_DIR, "shooter.json");
        ASSERT_GT(lib->SceneCount(), GetParam().index);
        ASSERT_EQ(lib->SceneName(GetParam().index), GetParam().name);
        w.SetSceneSource(lib);
        w.LoadSceneNow(GetParam().index);
        w.Step(kFrame);
    }

    template <class T>
    std::vector<T*> All() const {
        std::vector<T*> out;
        w.FindObjectsOfType(out);
        return out;
    }

    PlayerSoldier& Soldier() const {
        const auto soldiers = All<PlayerSoldier>();
        EXPECT_EQ(soldiers.size(), 1u);
        return *soldiers.front();
    }

    // Presses start, then steps `seconds` of game time.
    void Play(double seconds) {
        GameManager::Instance->StartAction();
        const double until = w.time.timeD + seconds - 1e-9;
        while (w.time.timeD < until) w.Step(kFrame);
    }

    // The solid colliders that are neither ground (their top is at the ground's height) nor part
    // of a soldier: the cover walls and the boundary.
    std::vector<Collider*> Obstacles() const {
        std::vector<Collider*> out;
        for (Collider* c : All<Collider>()) {
            if (c->isTrigger || !c->enabled() || IsCombatant(c->gameObject())) continue;
            Vector3 lo, hi;
            c->GetWorldBounds(lo, hi);
            if (hi.y > 0.5f) out.push_back(c);
        }
        return out;
    }
};

TEST_P(ShippedArenaLayout, HoldsTheMatchManagersAndThePlayerSoldierWithItsCamera) {
    EXPECT_EQ(problems, std::vector<std::string>{});
    ASSERT_EQ(All<GameManager>().size(), 1u);
    ASSERT_EQ(All<AppConstants>().size(), 1u);
    EXPECT_EQ(All<HapticsNSoundManager>().size(), 1u);
    const GameManager& gm = *GameManager::Instance;
    EXPECT_EQ(gm.GameMode, GetParam().mode);
    EXPECT_FALSE(gm.gameStarted);
    EXPECT_TRUE(gm.spawnAllowed);
    // Third person: play stands still until the start button (first person: the enemies already
    // move, the soldier waits).
    EXPECT_EQ(w.time.timeScale, GetParam().mode == GameModes::FPS ? 1.0f : 0.0f);

    // Every template the match and the soldiers spawn.
    const AppConstants& ac = *AppConstants::Instance;
    for (const Template* t :
         {&ac.Bullet, &ac.EnemyDeathEffect, &ac.AllieTemplate, &ac.AllieMadeEffect,
          &ac.AllieDeathEffect, &ac.HealthEffectOnAllieMade, &ac.PickableEffect})
        EXPECT_TRUE(*t) << t->name;
    ASSERT_FALSE(ac.PickableTemplates.empty());
    EXPECT_TRUE(ac.PickableTemplates.front());
    EXPECT_FALSE(ac.RepeatingWinEffect.empty());

    const PlayerSoldier& soldier = Soldier();
    const GameObject& body = soldier.gameObject();
    EXPECT_EQ(body.tag, "Player");
    const auto* moves = body.GetComponent<CharacterMovements>();
    ASSERT_TRUE(moves);
    EXPECT_TRUE(moves->joystick);
    EXPECT_TRUE(moves->AllowMove) << "steering never starts without it";
    EXPECT_TRUE(soldier.FirePos && soldier.HealthBar && soldier.AimLine && soldier.GunPosition);
    std::vector<Collider*> sensing;
    body.GetComponents(sensing);
    EXPECT_TRUE(std::any_of(sensing.begin(), sensing.end(), [](Collider* c) {
        return c->isTrigger && c->enabled();
    })) << "the soldier engages, recruits and collects through a trigger volume";

    GameObject* cam = w.FindWithTag("MainCamera");
    ASSERT_TRUE(cam);
    EXPECT_TRUE(cam->GetComponent<Camera>());
    if (const auto* tps = dynamic_cast<const Player*>(&soldier)) {
        EXPECT_EQ(tps, Player::Instance.get());
        ASSERT_TRUE(tps->BoundLimitIndicator);
        const BoundLimits& bound = *tps->BoundLimitIndicator;
        EXPECT_TRUE(bound.Point1 && bound.Point2 && bound.Point3);
        EXPECT_TRUE(tps->BoundLineRendered);
        const auto* orbit = cam->GetComponent<ARPGCameraController>();
        ASSERT_TRUE(orbit);
        EXPECT_EQ(orbit->target.get(), &body);
        EXPECT_EQ(gm._cf.get(), orbit);
    } else {
        // The first-person soldier carries the camera on its head.
        EXPECT_TRUE(cam->GetComponent<FPSCamManager>());
        EXPECT_EQ(cam->transform().parent(), &body.transform());
    }
    EXPECT_EQ(w.system<NavigationSystem>()->meshOrigin(), NavigationSystem::MeshOrigin::Stored)
        << "the arena ships its baked mesh (heelsquad navbake)";
}

TEST_P(ShippedArenaLayout, EnemiesFeelAndSeeTheSoldierOnTheLayersTheySearch) {
    const auto enemies = All<Enemy>();
    ASSERT_GE(enemies.size(), 6u);
    const GameObject& body = Soldier().gameObject();
    for (const Enemy* e : enemies) {
        const GameObject& go = e->gameObject();
        SCOPED_TRACE(go.Path());
        EXPECT_EQ(go.tag, "NPC");
        EXPECT_TRUE(e->FirePoint && e->HealthBar);
        ASSERT_TRUE(e->agent);
        EXPECT_EQ(e->agent->areaMask & kWalkAreas, kWalkAreas);
        EXPECT_TRUE(e->agent->isOnNavMesh());

        // The detection zone: a trigger on a child, tagged so that the soldier's line of fire
        // counts it as the enemy, on a layer its rays meet.
        std::vector<DetectionZone*> zones;
        go.GetComponentsInChildren(zones);
        ASSERT_EQ(zones.size(), 1u);
        const GameObject& zone = zones.front()->gameObject();
        EXPECT_NE(&zone, &go);
        EXPECT_EQ(zones.front()->mainController.get(), e);
        EXPECT_EQ(zone.tag, "Detection");
        const auto* feeler = zone.GetComponent<Collider>();
        ASSERT_TRUE(feeler);
        EXPECT_TRUE(feeler->isTrigger && feeler->enabled());
        EXPECT_TRUE(InMask(Physics::DefaultRaycastLayers, zone.layer));

        // The sight cone searches the soldier's layer; nothing a soldier stands on or in hides
        // it (its own body, its comrades, the soldier, the zones).
        const auto* fov = go.GetComponent<FieldOfView>();
        ASSERT_TRUE(fov);
        EXPECT_EQ(fov->EnemyBehaviour.get(), e);
        EXPECT_TRUE(InMask(fov->targetMask, body.layer));
        EXPECT_EQ(fov->targetMask & fov->obstacleMask, 0);
        for (int layer : {body.layer, go.layer, zone.layer})
            EXPECT_FALSE(InMask(fov->obstacleMask, layer)) << "layer " << layer;
        EXPECT_GT(fov->viewRadius, 0);
        EXPECT_GT(fov->viewAngle, 0);
        EXPECT_LT(fov->viewAngle, 360);
        // Its cone is drawn: the fan mesh holds the centre and at least two rays.
        ASSERT_TRUE(fov->viewMeshFilter);
        const Mesh* cone = fov->viewMesh();
        ASSERT_TRUE(cone);
        EXPECT_EQ(cone->name, "View Mesh");
        EXPECT_GE(cone->vertices.size(), 3u);
    }
    Play(0.5);
    EXPECT_EQ(AppConstants::Instance->EnemyCount, static_cast<int>(enemies.size()));
    EXPECT_EQ(AppConstants::Instance->EnemiesDied, 0);
}

TEST_P(ShippedArenaLayout, SomeEnemiesLeadSoldiersOfTheirOwnFromTheStart) {
    // Free soldiers become recruitable one second after they start; the guards' own soldiers
    // stand within their reach and join them then.
    Play(1.5);
    int leaders = 0;
    for (Enemy* e : All<Enemy>()) {
        leaders += !e->Allies.empty();
        for (const AllieSoldierInfo& a : e->Allies) {
            ASSERT_TRUE(a.SoldierInfo);
            EXPECT_EQ(a.AllieObject->tag, "Partner");
            EXPECT_EQ(a.SoldierInfo->GetParent(), &e->gameObject());
        }
    }
    EXPECT_GE(leaders, 1);
    EXPECT_LT(leaders, static_cast<int>(All<Enemy>().size())) << "the others patrol alone";
    EXPECT_TRUE(Soldier().Allies().empty()) << "nobody stands close enough to the soldier's start";
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST_P(ShippedArenaLayout, ObstaclesHideSoldiersFromEverySightConeAndStopShots) {
    const auto obstacles = Obstacles();
    const auto enemies = All<Enemy>();
    int cover = 0;
    for (const Collider* c : obstacles) {
        const GameObject& go = c->gameObject();
        SCOPED_TRACE(go.Path());
        // Shots and the soldiers' line-of-fire tests use the default raycast layers.
        EXPECT_TRUE(InMask(Physics::DefaultRaycastLayers, go.layer));
        for (const Enemy* e : enemies)
            EXPECT_TRUE(InMask(e->GetComponent<FieldOfView>()->obstacleMask, go.layer))
                << e->gameObject().Path();
        const Vector3 p = go.transform().position();
        cover += p.x > kSpawnXMin && p.x < kSpawnXMax && p.z > kSpawnZMin && p.z < kSpawnZMax;
    }
    EXPECT_GE(cover, 4) << "cover walls inside the arena";

    // A shot in flight stops nobody's line of fire, and no sight cone searches or stops at it.
    GameObject* shot = w.Instantiate(AppConstants::Instance->Bullet, {0, 50, 0}, kIdentity);
    ASSERT_TRUE(shot);
    EXPECT_FALSE(InMask(Physics::DefaultRaycastLayers, shot->layer));
    for (const Enemy* e : enemies) {
        const auto* fov = e->GetComponent<FieldOfView>();
        EXPECT_FALSE(InMask(fov->targetMask | fov->obstacleMask, shot->layer));
    }

    // Each obstacle is there for the physics queries as well: a level ray across it, at a
    // soldier's chest height, meets it first on the cones' obstacle layers (sight) and on the
    // default raycast layers (shots and the lines of fire).
    const int sightMask = enemies.front()->GetComponent<FieldOfView>()->obstacleMask;
    for (const Collider* c : obstacles) {
        SCOPED_TRACE(c->gameObject().Path());
        Vector3 lo, hi;
        c->GetWorldBounds(lo, hi);
        // Through its thin side, so that it meets no wall that joins this one.
        const bool alongX = hi.x - lo.x <= hi.z - lo.z;
        const Vector3 mid = (lo + hi) * 0.5f;
        const Vector3 from = alongX ? Vector3(lo.x - 2, 1, mid.z) : Vector3(mid.x, 1, lo.z - 2);
        const Vector3 dir = alongX ? Vector3(1, 0, 0) : Vector3(0, 0, 1);
        const float length = (alongX ? hi.x - lo.x : hi.z - lo.z) + 4;
        for (int mask : {sightMask, Physics::DefaultRaycastLayers}) {
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(w, from, dir, &hit, length, mask));
            EXPECT_EQ(hit.collider, c);
        }
    }
}

TEST_P(ShippedArenaLayout, TheNavigationMeshCoversTheSpawnRectangleAndHoldsEverySoldier) {
    const Vector3 start = Soldier().transform().position();
    NavMeshHit from;
    ASSERT_TRUE(NavMesh::SamplePosition(w, start, from, 0.5f, kWalkAreas));
    // Every whole-number spawn point has walkable ground close by, and the soldier can walk
    // there from its start (the path's end reaches the point).
    std::vector<Vector3> corners;
    int missing = 0, cutOff = 0;
    for (int x = kSpawnXMin; x <= kSpawnXMax; ++x)
        for (int z = kSpawnZMin; z <= kSpawnZMax; ++z) {
            NavMeshHit hit;
            const Vector3 spot(x, 1, z);
            if (!NavMesh::SamplePosition(w, spot, hit, 2, kWalkAreas) ||
                Flat(hit.position, spot) > kNearestWalkable) {
                if (++missing <= 5) ADD_FAILURE() << "no walkable ground near " << x << ", " << z;
                continue;
            }
            if (x % 3 || z % 3) continue;  // paths on a coarser grid keep the test quick
            corners.clear();
            if (!NavMesh::CalculatePath(w, from.position, hit.position, kWalkAreas, corners) ||
                Flat(corners.back(), hit.position) > 0.1f)
                if (++cutOff <= 5) ADD_FAILURE() << "no path to " << x << ", " << z;
        }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(cutOff, 0);
    // Beyond the boundary walls there is no ground: nobody walks out of the arena.
    for (const Vector3 outside :
         {Vector3(kSpawnXMin - 20, 1, 0), Vector3(kSpawnXMax + 20, 1, 0),
          Vector3(-60, 1, kSpawnZMin - 20), Vector3(-60, 1, kSpawnZMax + 20)}) {
        NavMeshHit hit;
        EXPECT_FALSE(NavMesh::SamplePosition(w, outside, hit, 2, NavMesh::AllAreas))
            << outside.x << ", " << outside.z;
    }

    // The free soldiers placed in the arena (the guards' own included) stand on the mesh,
    // unrecruited.
    const auto free = All<AllieSoldier>();
    EXPECT_GE(free.size(), 6u);
    for (const AllieSoldier* s : free) {
        SCOPED_TRACE(s->gameObject().Path());
        EXPECT_TRUE(s->IsSingle());
        ASSERT_TRUE(s->_nma);
        EXPECT_TRUE(s->_nma->isOnNavMesh());
        NavMeshHit hit;
        const Vector3 p = s->transform().position();
        ASSERT_TRUE(NavMesh::SamplePosition(w, p, hit, 1, kWalkAreas));
        EXPECT_LT(Flat(hit.position, p), 0.3f);
    }
}

// The button bound to `operation` of the match manager inside `root`, or none.
Button* BoundTo(const GameObject& root, const std::string& operation) {
    std::vector<Button*> buttons;
    root.GetComponentsInChildren(buttons, true);
    for (Button* b : buttons)
        for (const ButtonBinding& bind : b->onClick)
            if (bind.component == "GameManager" && bind.operation == operation &&
                bind.target.get() == &GameManager::Instance->gameObject())
                return b;
    return nullptr;
}

// The last enemy may fall to the squad's shots while the soldier is not engaged (its fire
// routine, whose end starts the victory, is not running): the match must still be won.
TEST_P(ShippedArenaLayout, TheLastEnemyFallingToOthersStillStartsTheVictory) {
    Play(0.5);
    PlayerSoldier& soldier = Soldier();
    ASSERT_FALSE(soldier.FiringEngine);
    for (Enemy* e : All<Enemy>())
        while (!e->IsDead()) e->TakeHit(nullptr);
    w.Step(kFrame);
    EXPECT_EQ(AppConstants::Instance->EnemiesDied, AppConstants::Instance->EnemyCount);
    EXPECT_TRUE(soldier.celebrating);
}

TEST_P(ShippedArenaLayout, StartButtonCameraPanelAndEndPanelsWithTheirButtons) {
    GameObject* canvas = w.Find("Canvas");
    ASSERT_TRUE(canvas);
    for (const char* op :
         {"IncHeight", "DecHeight", "IncDistance", "DecDistance", "IncXAngle", "DecXAngle"})
        EXPECT_TRUE(BoundTo(*canvas, op)) << op;
    EXPECT_TRUE(GameManager::Instance->CamsOffset);
    GameObject* startButton = w.Find("Canvas/StartButton");
    ASSERT_TRUE(startButton) << "input scripts and the docs press Canvas/StartButton";
    ASSERT_EQ(BoundTo(*startButton, "StartAction"), startButton->GetComponent<Button>());

    // Each end panel, shown as the match shows it, offers Restart (the same arena again) and
    // OtherMode (the next arena of the build, the last wrapping to the first).
    const int count = w.sceneCountInBuildSettings();
    const int index = GetParam().index;
    for (bool defeat : {false, true}) {
        SCOPED_TRACE(defeat ? "GameEndPanel" : "GameOverPanel");
        for (const char* op : {"Restart", "OtherMode"}) {
            SCOPED_TRACE(op);
            w.LoadSceneNow(index);
            w.Step(kFrame);
            GameManager& gm = *GameManager::Instance;
            GameObject* panel = (defeat ? gm.GameEndPanel : gm.GameOverPanel).get();
            ASSERT_TRUE(panel);
            EXPECT_FALSE(panel->activeSelf());
            Button* button = BoundTo(*panel, op);
            ASSERT_TRUE(button);
            gm.ShowUIPanels(defeat);
            ASSERT_TRUE(button->isActiveAndEnabled());
            button->Press();
            w.Step(kFrame);
            EXPECT_EQ(w.GetActiveScene().buildIndex,
                      std::string(op) == "Restart" ? index : (index + 1) % count);
        }
    }

    // The start button starts the match and goes.
    w.LoadSceneNow(index);
    w.Step(kFrame);
    startButton = w.Find("Canvas/StartButton");
    ASSERT_TRUE(startButton);
    startButton->GetComponent<Button>()->Press();
    w.Step(kFrame);
    EXPECT_TRUE(GameManager::Instance->gameStarted);
    EXPECT_EQ(w.time.timeScale, 1.0f);
    EXPECT_FALSE(startButton->activeInHierarchy());
    EXPECT_EQ(problems, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Arenas, ShippedArenaLayout, ::testing::ValuesIn(kArenas));

// ---------------------------------------------------------------- played through the runner

struct MatchRun {
    int code = -1;
    std::string err;
    std::vector<Json> lines;
    std::vector<Json> ends;  // the match lines
};

constexpr const char* kAimColour = "Player/AimLine:LineRenderer.startColor";

MatchRun Sim(const ShippedArena& arena, int seconds, std::vector<std::string> extra,
             const cli_test::TempDir& tmp) {
    std::vector<std::string> args = {"sim",
                                     "--build",
                                     "shooter.json",
                                     "--scene",
                                     std::to_string(arena.index),
                                     "--seconds",
                                     std::to_string(seconds),
                                     "--prefs",
                                     tmp.Path("prefs.json"),
                                     "--trace",
                                     tmp.Path("trace.jsonl"),
                                     "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    const cli_test::Result r = cli_test::RunCli(args);
    MatchRun run{r.code, r.err, cli_test::ReadJsonLines(tmp.Path("trace.jsonl")), {}};
    for (const Json& l : run.lines)
        if (l.value("type", "") == "match") run.ends.push_back(l);
    return run;
}

int Errors(const MatchRun& run) {
    int n = 0;
    for (const Json& l : run.lines)
        n += l.value("type", "") == "log" && l.value("level", "") == "error";
    return n;
}

class ShippedArenaMatch : public ::testing::TestWithParam<ShippedArena> {};

TEST_P(ShippedArenaMatch, TheAutopilotWinsIt) {
    const ShippedArena& arena = GetParam();
    cli_test::TempDir tmp;
    const MatchRun run = Sim(arena, arena.victoryBy, {"--autopilot", "--watch", kAimColour}, tmp);
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_FALSE(run.ends.empty()) << "no end of the match within " << arena.victoryBy << " s";
    const Json& end = run.ends.front();
    EXPECT_EQ(end.value("result", ""), "victory");
    EXPECT_EQ(end.value("index", -1), arena.index);
    EXPECT_EQ(end.value("name", ""), arena.name);
    EXPECT_EQ(Errors(run), 0) << run.err;
    // The first-person soldier aims along its sight line; its aim line is never drawn.
    if (arena.mode == GameModes::FPS) return;
    // The aim line turned green at the first engagement, before the victory.
    const std::vector<Json> colours = cli_test::WatchValues(run.lines, kAimColour);
    ASSERT_GE(colours.size(), 2u);
    EXPECT_EQ(colours[1], Json::parse("[0, 1, 0, 1]"));
    const long long greenAt = [&] {
        for (const Json& l : run.lines)
            if (l.value("type", "") == "watch" && l.value("path", "") == kAimColour &&
                l.value("value", Json()) == colours[1])
                return l.value("frame", 0LL);
        return 0LL;
    }();
    EXPECT_LT(greenAt, end.value("frame", 0LL));
}

INSTANTIATE_TEST_SUITE_P(Arenas, ShippedArenaMatch, ::testing::ValuesIn(kArenas));

TEST(ShippedTpsArena, APlayerWhoStandsStillIsFoundAndLosesThenRestartReloadsTheArena) {
    // The enemies' patrols find the soldier by about 124 s; its panel's Restart follows.
    cli_test::TempDir tmp;
    cli_test::WriteFile(tmp.Path("input.json"),
                        R"([{"at": 0.5, "call": "GameManager.StartAction"},
                            {"at": 135, "press": "Canvas/GameEndPanel/RestartButton"}])");
    const MatchRun run = Sim(kArenas[0], 136, {"--input", tmp.Path("input.json")}, tmp);
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.ends.size(), 1u);
    EXPECT_EQ(run.ends[0].value("result", ""), "defeat");
    EXPECT_EQ(run.ends[0].value("index", -1), 0);
    EXPECT_LT(run.ends[0].value("rt", 999.0), 135);
    std::vector<long long> loads;
    for (const Json& l : run.lines)
        if (l.value("type", "") == "scene" && l.value("index", -1) == 0)
            loads.push_back(l.value("frame", 0LL));
    ASSERT_EQ(loads.size(), 2u) << "Restart reloads the arena";
    EXPECT_EQ(Errors(run), 0) << run.err;
}

}  // namespace
