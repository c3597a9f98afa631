// The enemy soldier through the frame loop, on the fixture build arena (0), off_mask (1):
// wandering, the detection zone and chases, engagements with the squad, the fire routine and
// its line of fire, hits, the flash, death and its rewards, and recruiting free soldiers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/scene/asset_library.h"
#include "engine/ui/image.h"
#include "shooter/allie_soldier.h"
#include "shooter/app_constants.h"
#include "shooter/bullet_behavior.h"
#include "shooter/enemy.h"
#include "shooter/game_manager.h"
#include "tests/support/expect_near.h"
#include "tests/support/test_component.h"

using namespace hs;
using test_support::ExpectNear;

namespace {

// A combatant tagged "Player" that only answers the contract, so the enemy's rules can be
// watched without the player soldier's own behaviour.
class PlayerStandIn : public Component, public IBlastTarget {
  public:
    std::vector<AllieSoldierInfo> Allies;
    std::vector<Material> Materials;

    void Attack(Collider*, Transform*, IBlastTarget*) override {}
    void TakeHit(GameObject*) override {}
    bool IsDead() const override { return false; }
    bool IsUnderAttack() const override { return false; }
    bool IsInAttackMode() const override { return false; }
    void GoodByeReceived(GameObject*) override {}
    std::vector<AllieSoldierInfo>& GetAllies() override { return Allies; }
    GameObject* GetParent() const override { return nullptr; }
    GameObject* GetSelfSceneObject() const override { return &gameObject(); }
    GameObject* GetAttackTarget() const override { return nullptr; }
    void TransferTriggerEvent(Collider&) override {}
    Transform* LookingAtSomething() const override { return nullptr; }
    std::vector<Material>& GetMaterials() override { return Materials; }
    const Material* GetMainMaterial() const override { return nullptr; }
    bool IsFiring() const override { return false; }
};

}  // namespace

HS_TEST_COMPONENT(PlayerStandIn) {}

namespace {

constexpr float kFrame = 1.0f / 60;
// The values are the build indices that Open passes to LoadSceneNow, so they must follow the
// fixture's scene order.
enum Scene { kArena = 0, kOffMask = 1 };
// Compared with == in the flash test, so the colour and its alpha have to match exactly.
const Color kFlash{255, 187, 147, 0.3f};

// Shared setup for the enemy tests: a world fed from the test assets, a log sink for complaints,
// and helpers that place soldiers which either act or hold still. Tests with several cases call
// Open again per case, so that each starts from a freshly loaded scene.
struct EnemyWorld : ::testing::Test {
    World w;
    std::shared_ptr<AssetLibrary> lib;
    std::vector<std::string> warnings;  // warning and error lines since the scene loaded

    void SetUp() override {
        // Kept as a member because it serves twice: as the world's scene source and as the place
        // from which Spawn loads its templates.
        lib = AssetLibrary::Open(std::string(HS_TEST_DATA) + "/shooter/enemy");
        w.SetSceneSource(lib);
        w.log().AddSink([this](LogLevel level, const std::string& text) {
            if (level != LogLevel::Info) warnings.push_back(text);
        });
    }
    // Loads a scene in `mode`; nothing has started yet.
    void Open(int scene, GameModes mode = GameModes::TPS) {
        w.LoadSceneNow(scene);
        warnings.clear();  // only what the soldiers say counts
        ASSERT_TRUE(GameManager::Instance && AppConstants::Instance);
        // The mode is set between the load and the first Step, so soldiers spawned by the test
        // already start under it. The death test relies on this, as damage per hit depends on the
        // mode.
        GameManager::Instance->GameMode = mode;
    }
    GameObject* Spawn(const std::string& name, Vector3 at, float yaw = 0) {
        GameObject* go =
            w.Instantiate(Template{name, lib->LoadTemplate(name)}, at, Quat::Euler(0, yaw, 0));
        EXPECT_NE(go, nullptr) << name;
        return go;
    }
    // An enemy that stays where it is put (its agent is switched off).
    Enemy* Sentry(Vector3 at, float yaw = 0) {
        GameObject* go = Spawn("Enemy", at, yaw);
        // Only the agent is off. The Enemy component keeps running, so detection, chase state,
        // firing and hits still work from a fixed spot, and distances in a test stay what they
        // were set to.
        go->GetComponent<NavMeshAgent>()->SetEnabled(false);
        return go->GetComponent<Enemy>();
    }
    Enemy* Walker(Vector3 at, float yaw = 0) {
        return Spawn("Enemy", at, yaw)->GetComponent<Enemy>();
    }
    Enemy* Target(Vector3 at) { return Spawn("Target", at)->GetComponent<Enemy>(); }
    // A free soldier whose own behaviour is switched off, tagged and listed as asked.
    AllieSoldier* StillSoldier(Vector3 at, const char* tag = "Partner") {
        // The default tag "Partner" is one that the detection zone ignores, so such a soldier can
        // stand within 6 units of an enemy without starting a chase. With its component disabled,
        // the orders it receives can be read back from ParentsAssignedTarget unchanged by its own
        // behaviour.
        GameObject* go = Spawn("FreeSoldier", at);
        go->tag = tag;
        auto* s = go->GetComponent<AllieSoldier>();
        s->SetEnabled(false);
        return s;
    }
    static void List(std::vector<AllieSoldierInfo>& allies, GameObject& leader, AllieSoldier* s) {
        // Adds the list entry but leaves the soldier's Parent alone. Tests that need the link in
        // both directions set Parent themselves.
        allies.push_back(AllieSoldierInfo{&leader, &s->gameObject(), s});
    }
    void Run(float seconds) {
        // Rounded, not truncated: 0.1 s over a float frame of 1/60 s may come out just below 6 and
        // would otherwise lose a frame.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i)
            w.Step(kFrame);
    }
    // Every live shot fired by `shooter`.
    std::vector<GameObject*> ShotsOf(const Enemy* shooter) const {
        std::vector<GameObject*> out;
        for (const auto& o : w.objects())
            if (o && !o->isMarkedForDestroy())
                if (auto* b = o->GetComponent<BulletBehavior>();
                    b && b->ParentGo == &shooter->gameObject())
                    out.push_back(o.get());
        return out;
    }
    // Matches by exact name. Several objects can share one, such as a reward and a still soldier
    // both called "FreeSoldier", so callers also compare positions.
    std::vector<GameObject*> Named(const std::string& name) const {
        std::vector<GameObject*> out;
        for (const auto& o : w.objects())
            if (o && !o->isMarkedForDestroy() && o->name == name) out.push_back(o.get());
        return out;
    }
};

}  // namespace

// ---------------------------------------------------------------- wandering

TEST_F(EnemyWorld, WandersOnTheFirstFrameThenEveryWanderTimerAndRightAfterAnAttack) {
    Open(kArena);
    Enemy* e = Walker({0, 0, 0});
    NavMeshAgent* agent = e->agent.get();
    ASSERT_TRUE(agent);
    std::vector<long long> picks;  // frames that chose a new destination
    // Read before the first step, so that a destination chosen in the very first frame already
    // counts as a pick.
    Vector3 last = agent->destination();
    auto step = [&] {
        w.Step(kFrame);
        if (agent->destination() != last) picks.push_back(w.time.frameCount);
        last = agent->destination();
    };
    // Step advances the frame counter before the lambda reads it, so the first stepped frame
    // carries the current count plus one.
    const long long first = w.time.frameCount + 1;
    // With a pick every 180 frames, 400 frames hold picks at about frames 1, 181 and 361. The
    // fourth would come near 541.
    for (int i = 0; i < 400; ++i) step();
    // wanderTimer 3: every 180 frames (give or take the float clock).
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_EQ(picks[0], first);
    EXPECT_NEAR(picks[1] - picks[0], 180, 1);
    EXPECT_NEAR(picks[2] - picks[1], 180, 1);
    EXPECT_EQ(agent->speed, 15);

    // Only about 40 frames have passed since the last pick, far from the next regular one, so a
    // new destination in the following frame must come from EndAttack.
    e->EndAttack();
    picks.clear();
    step();
    EXPECT_EQ(picks.size(), 1u) << "a new destination on the first wandering frame";
}

TEST_F(EnemyWorld, AFailedWanderSampleKeepsTheCurrentDestination) {
    struct Case {
        Scene scene;  // the arena's ground is area 0; off_mask's is area 1, outside mask 9
        bool onMask;
    };
    for (const Case c : {Case{kArena, true}, Case{kOffMask, false}}) {
        SCOPED_TRACE(c.scene);
        Open(c.scene);
        Enemy* e = Walker({0, 0, 0});
        e->wanderTimer = 1000;  // no wandering of its own during the test
        w.Step(kFrame);
        NavMeshAgent* agent = e->agent.get();
        // A known destination, set by hand, that can be told apart from whatever the sampling
        // returns.
        ASSERT_TRUE(agent->SetDestination({3, 0, 4}));
        const Vector3 kept = agent->destination();
        for (int i = 0; i < 20; ++i) {
            // Mask 9 has bits 0 and 3 set: area 0 (bit value 1) is in it, area 1 (bit value 2) is
            // not. Twenty tries are made because each sample is random.
            const Vector3 p = e->RandomNavSphere({0, 0, 0}, 6, 9);
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            if (c.onMask) {
                EXPECT_NEAR(p.y, 0, 0.2f);
                // The limit is twice the distance of 6 passed in, plus 0.1 of slack: a sampled
                // point may lie farther out than the distance itself.
                EXPECT_LE(Vec::Distance(p, {0, 0, 0}), 12.1f);
            } else {
                // Exact equality, because a failed sample returns the agent's current destination
                // and not a newly computed point.
                EXPECT_EQ(p, kept);
            }
        }
        // Sets both to the same value, so the timer has already reached its limit and the next
        // step wanders.
        e->timer = e->wanderTimer = 0.5f;  // wander now: the destination must survive
        w.Step(kFrame);
        if (!c.onMask) {
            EXPECT_EQ(agent->destination(), kept);
        }
    }
}

// ---------------------------------------------------------------- detection zone and chase

TEST_F(EnemyWorld, TheDetectionZoneChasesCombatantsUnlessAttackingAndFreeSoldiersAlways) {
    struct Case {
        const char* tag;
        bool attacking;
        bool chased;
    };
    const Case cases[] = {
        {"Player", false, true},    {"NPC", false, true},      {"Allie", false, true},
        {"Player", true, false},    {"NPC", true, false},      {"Allie", true, true},
        {"Untagged", false, false}, {"Partner", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.attacking ? " during an attack" : ""));
        Open(kArena);
        Enemy* e = Sentry({0, 0, 0});
        // At 40 units it lies far outside the detection zone, so it can be attacked by a direct
        // call without the zone reacting to it.
        Enemy* far = Target({0, 0, 40});
        w.Step(kFrame);
        if (c.attacking) {
            e->AttackOnAttackable(&far->transform());
            ASSERT_TRUE(e->isInAttackMode());
        }
        // Spawned outside the zone and tagged before it moves in, because the zone judges the tag
        // it finds when the contact is reported. The step in between lets the world see it outside
        // first.
        GameObject* intruder = Spawn("Intruder", {30, 0, 0});
        intruder->tag = c.tag;
        w.Step(kFrame);
        intruder->transform().SetPosition({4, 0, 0});  // inside the zone (radius 6)
        Run(0.1f);
        const bool chasing = e->isInChaseMode() && e->AttackTarget == intruder;
        EXPECT_EQ(chasing, c.chased);
        if (c.attacking && !c.chased) {
            // An intruder that is ignored must also leave the running attack on its old target.
            EXPECT_EQ(e->AttackTarget.get(), &far->gameObject());
        }
    }
}

TEST_F(EnemyWorld, AChaseLastsWholeSecondsFromOneToNineAndStopsFiveShortAtSpeedFifteen) {
    Open(kArena);
    std::vector<Enemy*> chasers;
    std::vector<GameObject*> chased;
    for (int i = 0; i < 8; ++i) {
        // The pairs stand 20 apart, from x = -70 to 70, and each target is 30 ahead of its chaser.
        // No zone of radius 6 reaches another pair, so the eight chases run independently.
        chasers.push_back(Sentry({20.0f * i - 70, 0, 0}));
        chased.push_back(Spawn("Intruder", {20.0f * i - 70, 0, 30}));
        chased.back()->tag = "Player";
    }
    w.Step(kFrame);
    for (int i = 0; i < 8; ++i) chasers[i]->Chase(&chased[i]->transform());
    const long long start = w.time.frameCount;
    // The value -1 marks a chase that is still running. It is replaced once, by the time of the
    // first frame in which chase mode is off.
    std::vector<double> seconds(8, -1);
    // Eleven seconds leave room beyond the longest chase of nine, so a remaining -1 means a chase
    // that did not end.
    for (int f = 0; f < 60 * 11; ++f) {
        w.Step(kFrame);
        for (int i = 0; i < 8; ++i)
            if (seconds[i] < 0 && !chasers[i]->isInChaseMode())
                seconds[i] = (w.time.frameCount - start) / 60.0;
    }
    std::set<long> lengths;
    for (double s : seconds) {
        ASSERT_GT(s, 0) << "the chase never ended";
        const long whole = std::lround(s);
        EXPECT_NEAR(s, whole, 0.05) << "not a whole number of seconds";
        EXPECT_GE(whole, 1);
        EXPECT_LE(whole, 9);
        lengths.insert(whole);
    }
    // Guards against a fixed length. If the nine lengths are equally likely, eight equal draws
    // happen about once in 4.8 million runs (9 to the power of 7).
    EXPECT_GE(lengths.size(), 2u);
    for (Enemy* e : chasers) {
        EXPECT_FALSE(e->AttackTarget.IsSet());
        EXPECT_FALSE(e->isUnderAttack());
    }

    // A walking chaser heads for the point 5 short of the target along its own facing.
    Open(kArena);
    Enemy* walker = Walker({0, 0, 0});
    GameObject* runner = Spawn("Intruder", {2, 0, 20});
    runner->tag = "Player";
    w.Step(kFrame);
    walker->Chase(&runner->transform());
    // The walker may have turned while wandering in the first frame, so its facing is read and not
    // assumed. No step runs between Chase and these reads. Facing +z, for example, the point would
    // be (2, 0, 15).
    const Vector3 facing = walker->transform().forward();
    const Vector3 dest = walker->agent->destination();
    EXPECT_NEAR(dest.x, 2 - facing.x * 5, 0.05f);
    EXPECT_NEAR(dest.z, 20 - facing.z * 5, 0.05f);
    EXPECT_EQ(walker->agent->speed, 15);
}

TEST_F(EnemyWorld, AChaseWhoseTargetIsDestroyedEndsQuietly) {
    Open(kArena);
    Enemy* e = Walker({0, 0, 0});
    GameObject* runner = Spawn("Intruder", {0, 0, 20});
    runner->tag = "Player";
    w.Step(kFrame);
    e->Chase(&runner->transform());
    // Twelve frames are well under the shortest chase of one second, so the routine is certain to
    // be running when its target goes.
    Run(0.2f);
    ASSERT_TRUE(e->ChaseEngine);
    w.Destroy(runner);
    Run(0.1f);
    EXPECT_FALSE(e->ChaseEngine);
    EXPECT_FALSE(e->isInChaseMode());
    EXPECT_FALSE(e->AttackTarget.IsSet());
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// ---------------------------------------------------------------- engagements

TEST_F(EnemyWorld, OwnAlliesAreHandedOutInTurnOverTheTargetsAllies) {
    struct Case {
        const char* name;
        int own, theirs;
        // With two against three, own ally 0 takes target ally 2 and own ally 1 takes target ally
        // 1, leaving 0 free. With three against two, the indices run forward and the third soldier
        // is left over.
        std::vector<int> expected;  // for each own ally: index of the target ally, -1 the target
    };
    const Case cases[] = {
        {"two against three", 2, 3, {2, 1}},
        {"three against two", 3, 2, {0, 1, -2}},  // -2: no order at all
        {"against a lone target", 2, 0, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(kArena);
        Enemy* e = Sentry({0, 0, 0});
        Enemy* t = Target({0, 0, 40});
        std::vector<AllieSoldier*> own, theirs;
        for (int i = 0; i < c.own; ++i) own.push_back(StillSoldier({-3.0f - i, 0, 0}));
        for (int i = 0; i < c.theirs; ++i) theirs.push_back(StillSoldier({3.0f + i, 0, 40}));
        w.Step(kFrame);
        // The squads are filled by hand and in order, so that an index in the expected row names
        // the same soldier in both the vector and the list.
        for (AllieSoldier* s : own) List(e->Allies, e->gameObject(), s);
        for (AllieSoldier* s : theirs) List(t->Allies, t->gameObject(), s);

        e->AttackOnAttackable(&t->transform());
        EXPECT_TRUE(e->isInAttackMode());
        EXPECT_EQ(e->AttackTarget.get(), &t->gameObject());
        for (size_t i = 0; i < own.size(); ++i) {
            SCOPED_TRACE(i);
            const int want = c.expected[i];
            GameObject* expected = want == -1   ? &t->gameObject()
                                   : want == -2 ? nullptr
                                                : &theirs[want]->gameObject();
            EXPECT_EQ(own[i]->ParentsAssignedTarget.get(), expected);
        }
    }
}

TEST_F(EnemyWorld, AnEnemyEngagesForeignPartnersAndPlayersButNeverItsOwnRecruits) {
    Open(kArena);
    Enemy* e = Sentry({0, 0, 0});
    Enemy* other = Target({0, 0, 40});
    AllieSoldier* mine = StillSoldier({2, 0, 0});
    AllieSoldier* foreign = StillSoldier({0, 0, 30});
    AllieSoldier* myGuard = StillSoldier({-2, 0, 0});
    // It has no collider, so the detection zone cannot report it even though it stands at the
    // enemy's own position. Only the direct call below starts the engagement.
    GameObject* player = w.CreateGameObject("Player");
    player->tag = "Player";
    auto* stand = player->AddComponent<PlayerStandIn>();
    AllieSoldier* playersMate = StillSoldier({0, 0, -30});
    w.Step(kFrame);
    // This soldier is tied to the enemy both by Parent and by the list, while myGuard is only
    // listed. The refusal below is checked on the fully linked one.
    mine->Parent = &e->gameObject();
    List(e->Allies, e->gameObject(), mine);
    List(e->Allies, e->gameObject(), myGuard);
    foreign->Parent = &other->gameObject();
    List(stand->Allies, *player, playersMate);

    e->AttackOnAttackable(&mine->transform());
    EXPECT_FALSE(e->isInAttackMode());
    EXPECT_FALSE(mine->ParentsAssignedTarget.IsSet());

    e->AttackOnAttackable(&player->transform());
    EXPECT_TRUE(e->isInAttackMode());
    EXPECT_EQ(e->AttackTarget.get(), player);
    // The player's squad has one soldier: own ally 0 takes it, own ally 1 gets no order.
    EXPECT_EQ(mine->ParentsAssignedTarget.get(), &playersMate->gameObject());
    EXPECT_FALSE(myGuard->ParentsAssignedTarget.IsSet());

    e->EndAttack();
    Run(0.3f);  // the fire routine ends at its next step
    e->AttackOnAttackable(&foreign->transform());
    EXPECT_TRUE(e->isInAttackMode());
    // The target is the soldier itself, not the leader its Parent points to.
    EXPECT_EQ(e->AttackTarget.get(), &foreign->gameObject());
}

// ---------------------------------------------------------------- fire routine

TEST_F(EnemyWorld, ShotsLeaveOnlyWhenACombatantOtherThanOwnSquadIsFirstOnTheLineInRange) {
    enum Blocker { kNone, kOwnPartner, kForeignPartner, kScenery };
    struct Case {
        const char* name;
        float targetDistance;  // EnemyShootRange is 10
        Blocker blocker;       // something 4 units out on the line of fire
        bool fires;
    };
    const Case cases[] = {
        {"target at 10", 10, kNone, true},
        {"target at 11", 11, kNone, false},
        {"own partner first", 8, kOwnPartner, false},
        {"foreign partner first", 8, kForeignPartner, true},
        {"scenery first", 8, kScenery, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(kArena);
        Enemy* e = Sentry({0, 0, 0});
        Enemy* t = Target({0, 0, c.targetDistance});
        AllieSoldier* partner = nullptr;
        if (c.blocker == kOwnPartner || c.blocker == kForeignPartner)
            partner = StillSoldier({0, 0, 4});
        if (c.blocker == kScenery) {
            GameObject* crate = w.CreateGameObject("Crate");
            crate->transform().SetPosition({0, 1, 4});
            crate->AddComponent<BoxCollider>();
        }
        w.Step(kFrame);
        // Ownership is what separates the two partner cases: the enemy's own soldier is in its
        // Allies list, the foreign one points to the target as its Parent. Both stand in the same
        // place with the same tag.
        if (c.blocker == kOwnPartner) List(e->Allies, e->gameObject(), partner);
        if (c.blocker == kForeignPartner) partner->Parent = &t->gameObject();

        e->AttackOnAttackable(&t->transform());
        // Instance ids are collected after each frame because a shot stays alive over several
        // frames and may be gone before the loop ends. Counting the live shots at the end would
        // miss those that have already hit.
        std::set<int> shots;
        for (int i = 0; i < 30; ++i) {
            w.Step(kFrame);
            for (GameObject* s : ShotsOf(e)) shots.insert(s->GetInstanceID());
        }
        // Holding fire does not end the engagement: the attack goes on even in the cases where no
        // shot leaves.
        EXPECT_TRUE(e->isInAttackMode());
        if (c.fires) {
            EXPECT_GE(shots.size(), 3u);
            EXPECT_TRUE(e->IsFiring());
        } else {
            EXPECT_EQ(shots.size(), 0u);
            EXPECT_FALSE(e->IsFiring());
        }
    }
}

TEST_F(EnemyWorld, AMovingEnemyPullsFourShotsInFiveOffItsAimAtThePlayerAStandingOneNone) {
    for (const bool moving : {true, false}) {
        SCOPED_TRACE(moving ? "moving" : "standing");
        Open(kArena);
        // Faces +x with the player 8 units ahead, inside the shooting range of 10. The player then
        // moves at 12 units per second, about 168 units in 14 s, which keeps the enemy walking
        // after it.
        Enemy* e = Walker({-90, 0, 0}, 90);
        e->wanderTimer = 1000;
        if (!moving) e->GetComponent<NavMeshAgent>()->isStopped = true;
        GameObject* player = w.CreateGameObject("Player");
        player->tag = "Player";
        player->AddComponent<PlayerStandIn>();
        player->AddComponent<CapsuleCollider>();
        player->transform().SetPosition({-82, 1, 0});
        w.Step(kFrame);

        std::set<int> seen;
        int straight = 0, off = 0;
        for (int f = 0; f < 60 * 14; ++f) {
            if (moving)
                player->transform().SetPosition(player->transform().position() +
                                                Vector3{12 * kFrame, 0, 0});
            // An attack can end during the long run, for instance when the player gets away, so it
            // is started again to keep the shots coming.
            if (!e->isInAttackMode()) e->AttackOnAttackable(&player->transform());
            // Taken before the step, since the shots found after it were fired while the step ran.
            const bool wasMoving = e->agent->velocity() != Vector3{0, 0, 0};
            w.Step(kFrame);
            for (GameObject* s : ShotsOf(e)) {
                // A shot already seen in an earlier frame is skipped, so each one is classified
                // once, by its speed in the frame it first appears.
                if (!seen.insert(s->GetInstanceID()).second) continue;
                if (wasMoving != moving) continue;  // still speeding up or braking
                const float speed = Vec::Magnitude(s->GetComponent<Rigidbody>()->velocity());
                // Straight along the muzzle: 10; plus half its right axis: 10 * sqrt(1.25).
                if (std::fabs(speed - 10) < 0.05f)
                    ++straight;
                else if (std::fabs(speed - 10 * std::sqrt(1.25f)) < 0.05f)
                    ++off;
                else
                    ADD_FAILURE() << "a shot at speed " << speed;
            }
        }
        if (moving) {
            // The share is random, so it needs enough shots. At an expected 0.8 over 60 shots the
            // standard deviation is about 0.05, which puts the limits 0.65 and 0.95 nearly three
            // deviations away.
            ASSERT_GE(straight + off, 60);
            const double share = static_cast<double>(off) / (straight + off);
            EXPECT_GT(share, 0.65);
            EXPECT_LT(share, 0.95);
        } else {
            EXPECT_GE(straight, 60);
            EXPECT_EQ(off, 0);
        }
    }
}

TEST_F(EnemyWorld, AFireRoutineWithoutATargetWarnsAndEnds) {
    Open(kArena);
    Enemy* e = Sentry({0, 0, 0});
    w.Step(kFrame);
    e->Attack(nullptr, nullptr, nullptr);
    // The missing target is not noticed by the call itself: the routine starts, then warns and
    // ends within the next frames.
    EXPECT_TRUE(e->FiringEngine);
    Run(0.05f);
    EXPECT_FALSE(e->FiringEngine);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Attack without target? Exception handled successfully?");
    EXPECT_FALSE(e->isInAttackMode()) << "released: the target does not exist";
}

// ---------------------------------------------------------------- hits and death

TEST_F(EnemyWorld, AnEnemyDiesOnTheHitItsOwnDamageDecidesAndLeavesTheModesReward) {
    struct Case {
        GameModes mode;
        // In the third-person modes a damage of 9 gives 100 / 9 = 11.1, so 12 hits, and 5 gives
        // 20. In first person 49 gives 3 hits and 30 gives 4.
        int fewest, most;  // hits to die: 100 / (5..9) or 100 / (30..49), rounded up
        const char* reward;
        float rewardHeight;
    };
    const Case cases[] = {
        {GameModes::TPS, 12, 20, "FreeSoldier", 1},
        {GameModes::TPS_Rewards, 12, 20, "Pickable", 3},
        {GameModes::FPS, 3, 4, "Pickable", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Open(kArena, c.mode);
        Enemy* hitter = Target({0, 0, -40});
        std::vector<Enemy*> enemies;
        std::vector<AllieSoldier*> squads;
        for (int i = 0; i < 6; ++i) {
            enemies.push_back(Sentry({10.0f * i, 0, 10}));
            squads.push_back(StillSoldier({10.0f * i + 2, 0, 10}));
        }
        w.Step(kFrame);
        AppConstants& k = *AppConstants::Instance;
        // Six sentries plus the hitter, which is an Enemy as well and is counted with them.
        EXPECT_EQ(k.EnemyCount, 7);
        for (int i = 0; i < 6; ++i) List(enemies[i]->Allies, enemies[i]->gameObject(), squads[i]);

        for (int i = 0; i < 6; ++i) {
            Enemy* e = enemies[i];
            // Copied now, because the effect and the reward are looked up at this spot after the
            // enemy has been destroyed.
            const Vector3 at = e->transform().position();
            // Each enemy has its own damage value, so the expected count is worked out per enemy:
            // a damage of 7 gives 100 / 7 = 14.3, so 15 hits.
            const int expected = static_cast<int>(std::ceil(100.0 / e->DamageByHit));
            int hits = 0;
            // The cap of 50 lies well above the 20 hits of the slowest death, so an enemy that
            // fails to die fails the test instead of hanging it.
            while (!e->isDead() && hits < 50) {
                e->TakeHit(&hitter->gameObject());
                ++hits;
                if (!e->isDead()) {
                    EXPECT_FLOAT_EQ(e->HealthBar->fillAmount, e->currentHealth / 100);
                }
                // No step after the deadly hit: the enemy is destroyed at the end of a frame, and
                // the checks below still read it.
                if (!e->isDead()) w.Step(kFrame);
            }
            EXPECT_EQ(hits, expected);
            EXPECT_GE(hits, c.fewest);
            EXPECT_LE(hits, c.most);
            EXPECT_EQ(k.EnemiesDied, i + 1);
            EXPECT_TRUE(e->Allies.empty());
            EXPECT_TRUE(squads[i]->Dead) << "its recruits die with it";
            e->TakeHit(&hitter->gameObject());  // ignored now
            EXPECT_EQ(k.EnemiesDied, i + 1);
            Ref<GameObject> body = &e->gameObject();
            w.Step(kFrame);
            EXPECT_FALSE(body) << "destroyed at the end of the frame";

            int effects = 0, rewards = 0;
            // The enemies stand 10 units apart, so the tight distance test picks out this enemy's
            // own effect and reward from those of the ones that died before it.
            for (GameObject* fx : Named("Effect"))
                if (Vec::Distance(fx->transform().position(), {at.x, 0.4f, at.z}) < 1e-3f)
                    ++effects;
            for (GameObject* r : Named(c.reward))
                if (Vec::Distance(r->transform().position(), {at.x, c.rewardHeight, at.z}) < 1e-3f)
                    ++rewards;
            EXPECT_EQ(effects, 1);
            EXPECT_EQ(rewards, 1);
        }
    }
}

TEST_F(EnemyWorld, TheFirstHitTurnsTheEnemyOnItsShooterLaterHitsDoNot) {
    Open(kArena);
    Enemy* e = Sentry({0, 0, 0});
    Enemy* first = Target({0, 0, 30});
    Enemy* second = Target({0, 0, -30});
    AllieSoldier* recruit = StillSoldier({2, 0, 0});
    GameObject* strayShot = w.CreateGameObject("stray");  // a "Partner" without a combatant
    strayShot->tag = "Partner";
    w.Step(kFrame);
    List(e->Allies, e->gameObject(), recruit);

    const float full = e->currentHealth;
    // The hit costs health, yet without a combatant behind it there is nobody to fight back at. It
    // therefore does not count as the first hit, and the next shooter still becomes the target.
    e->TakeHit(strayShot);
    EXPECT_EQ(e->currentHealth, full - e->DamageByHit);
    EXPECT_EQ(e->HealthBar->fillAmount, 1) << "the bar is left as it was";
    EXPECT_FALSE(e->isUnderAttack());

    e->TakeHit(&first->gameObject());
    EXPECT_TRUE(e->isUnderAttack());
    EXPECT_TRUE(e->isInAttackMode());
    EXPECT_EQ(e->AttackTarget.get(), &first->gameObject());
    // The first shooter has no allies, so the recruit is sent at the shooter itself.
    EXPECT_EQ(recruit->ParentsAssignedTarget.get(), &first->gameObject());
    w.Step(kFrame);
    e->TakeHit(&second->gameObject());
    EXPECT_EQ(e->AttackTarget.get(), &first->gameObject());
    EXPECT_EQ(recruit->ParentsAssignedTarget.get(), &first->gameObject());

    // An invincible enemy flashes and fights back but never dies.
    Open(kArena);
    Enemy* rock = Sentry({0, 0, 0});
    rock->invincible = true;
    Enemy* shooter = Target({0, 0, 30});
    w.Step(kFrame);
    // Forty hits are twice what would kill the enemy even at the lowest third-person damage of 5.
    for (int i = 0; i < 40; ++i) {
        rock->TakeHit(&shooter->gameObject());
        w.Step(kFrame);
    }
    EXPECT_FALSE(rock->isDead());
    EXPECT_EQ(rock->currentHealth, 100);
    EXPECT_EQ(rock->AttackTarget.get(), &shooter->gameObject());
}

TEST_F(EnemyWorld, AHitFlashesTheModelInExactlyOneRenderedFrame) {
    Open(kArena);
    Enemy* e = Sentry({0, 0, 0});
    Enemy* shooter = Target({0, 0, 30});
    w.Step(kFrame);
    SkinnedMeshRenderer* smr = e->smr.get();
    ASSERT_TRUE(smr);
    ASSERT_EQ(e->ModelMaterials.size(), 2u) << "the outline material is not a model material";
    // A copy by value, taken before any hit, against which each rendered frame is compared.
    const std::vector<Material> normal = smr->materials;
    std::vector<bool> flashed;  // per rendered frame
    // The callback captures locals of this test by reference, so it is cleared again before they
    // go out of scope while the world lives on.
    w.onRender = [&] {
        const bool lit = smr->materials[0].color == kFlash && smr->materials[1].color == kFlash;
        // A frame shows either the full flash or the normal look; a model with one material lit
        // and the other not fails here.
        EXPECT_TRUE(lit || smr->materials == normal);
        EXPECT_EQ(smr->materials[2], normal[2]) << "the outline keeps its colour";
        flashed.push_back(lit);
    };
    // Hits before frames 1, 2 and 3: the second comes while the first flash is still running.
    for (int i = 0; i < 3; ++i) {
        e->TakeHit(&shooter->gameObject());
        w.Step(kFrame);
    }
    w.Step(kFrame);
    w.onRender = nullptr;
    // The first hit lights frame 1. The second arrives while that flash is running and starts no
    // new one, so frame 2 is normal. The third lights frame 3, and frame 4 shows the normal look
    // again.
    EXPECT_EQ(flashed, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(smr->materials, normal);
}

// ---------------------------------------------------------------- recruiting

TEST_F(EnemyWorld, FreeSoldiersJoinOnContactWithTheHealthBonusOfTheirRule) {
    struct Case {
        const char* name;
        GameModes mode;
        bool byHands;  // touching the forwarding collider behind the enemy, not its body
        bool joins;
        // From 97, the third-person bonus would give 102 and is cut to 100, while the first-person
        // bonus gives 117. The start value is chosen close enough to 100 to show the difference.
        float health;  // after the contact, from 97
    };
    const Case cases[] = {
        {"body, third person: enter, +5 up to 100", GameModes::TPS, false, true, 100},
        {"body, first person: next stay, +20 uncapped", GameModes::FPS, false, true, 117},
        {"hands, third person: forwarded as enter", GameModes::TPS, true, true, 100},
        {"hands, first person: stays forwarded as enters", GameModes::FPS, true, false, 97},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(kArena, c.mode);
        Enemy* e = Sentry({0, 0, 0});
        GameObject* soldier = Spawn("FreeSoldier", {40, 0, 0});
        w.Step(kFrame);
        e->currentHealth = 97;
        // The enemy faces +z, so 3.5 units behind it the soldier meets the forwarding collider,
        // and 0.8 to its side the body.
        soldier->transform().SetPosition(c.byHands ? Vector3{0, 0, -3.5f} : Vector3{0.8f, 0, 0});
        // Twelve frames let the contact be reported repeatedly, so a bonus granted more than once
        // would show in the health below.
        Run(0.2f);
        ASSERT_EQ(e->Allies.size(), c.joins ? 1u : 0u);
        EXPECT_FLOAT_EQ(e->currentHealth, c.health) << "one bonus, once";
        if (c.joins) {
            EXPECT_EQ(e->Allies[0].AllieObject.get(), soldier);
            EXPECT_EQ(e->Allies[0].Position.get(), &e->gameObject());
            EXPECT_EQ(e->Allies[0].SoldierInfo.get(), soldier->GetComponent<AllieSoldier>());
        }
    }
}

TEST_F(EnemyWorld, RecruitsTakeTheNextOfTenSlotsAroundTheEnemyAndNoSoldierJoinsTwice) {
    Open(kArena);
    // Placed off the origin and turned by 90 degrees, so that slots given in world coordinates
    // would not match the expected ones.
    Enemy* e = Sentry({5, 0, 5}, 90);
    Enemy* other = Target({-40, 0, 0});
    std::vector<GameObject*> soldiers;
    for (int i = 0; i < 3; ++i) soldiers.push_back(Spawn("FreeSoldier", {40.0f + 3 * i, 0, 0}));
    GameObject* led = Spawn("FreeSoldier", {60, 0, 0});
    w.Step(kFrame);
    led->GetComponent<AllieSoldier>()->Parent = &other->gameObject();  // someone else's
    // The soldiers are brought in one at a time, which fixes the order in which they join and with
    // it the slot each one gets.
    for (GameObject* s : soldiers) {
        s->transform().SetPosition({5.8f, 0, 5});
        Run(0.1f);
    }
    led->transform().SetPosition({5.8f, 0, 5});
    Run(0.1f);
    ASSERT_EQ(e->Allies.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(e->Allies[k].AllieObject.get(), soldiers[k]);
        const auto& slot = e->Allies[k].SoldierInfo->AssignedPosition;
        ASSERT_TRUE(slot.has_value());
        // Ten slots share the full circle of radius 1, 36 degrees apart. Slot 0 is at (1, 0, 0)
        // and slot 1 at about (0.809, 0, 0.588).
        const float a = k * 36 * Mathf::Deg2Rad;  // in the enemy's own frame
        ExpectNear(*slot, {std::cos(a), 0, std::sin(a)}, 1e-3f);
    }
}
