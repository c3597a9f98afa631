// The squad shooter under load: the shipped arena TPS filled with 100 enemy soldiers (sight
// cones included), 500 allied soldiers in their squads and 300 shots in flight, headless, at
// 25, 50 and 100 % of that size (the argument is the percentage).
//
// The arena is the shipped one (ground, obstacles, navigation mesh, tuning, match manager);
// its own soldiers are replaced by copies of its first enemy soldier, placed in pairs facing
// each other across the free-soldier rectangle, each recruiting its share of free soldiers
// by the game's own contact rule. The player soldier is switched off, enemies are
// invincible and allied soldiers get an endless health, so the population stays the same
// for the whole measurement.
//
//  - StressFrame/battle: enemies also see the soldier layer, so every pair fights: enemies
//    and their squads fire by the game's rules. Shots that land leave room for new ones;
//    when fewer than the target are in flight the benchmark fires the difference from
//    random enemies' muzzles (those launches are not timed nor counted as the frame's).
//  - StressFrame/holdfire: the same crowd at peace (the shipped sight mask sees only the
//    player, who is absent), with the target number of shots flying high above the arena
//    (fired before the measurement, and topped up between frames as they expire): frames
//    where the game spawns nothing, so "allocs/frame" is what the soldiers, their cones and
//    the engine allocate on their own. At peace the enemies wander every 3 seconds and their
//    squads walk after them for about 2: the measurement spans two of those cycles.
//  - SightSearch, ConeRebuild: one sight search, or one cone rebuild, of every enemy of the
//    battle arena, on their own (the world is not stepped).
//
// Counters: "allocs/frame" (heap allocations inside World::Step: operator new, and what Bullet
// and Detour take from malloc directly, also shown alone as "lib allocs/frame"),
// "spawned/frame" (objects the game made during the frame), "effects/frame" (those that are not
// shots), "shots" (shots in flight, mean), "p95 ms" and "worst ms" (frame times),
// "topups/frame" (shots the benchmark fired between frames), "allocs/launch" (allocations of one
// shot launch: in battle those of the top-ups, fired among the fighting crowd; at peace those of
// the batch fired before the measurement), "unspawned allocs/frame" (allocs/frame less the
// launches' share: what the shots' later life — start, trail, contacts, removal — and everything
// else allocate), "enemies", "allies".
#include <DetourAlloc.h>
#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/engine.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/scene/asset_library.h"
#include "engine/scene/clone.h"
#include "shooter/allie_soldier.h"
#include "shooter/app_constants.h"
#include "shooter/bullet_behavior.h"
#include "shooter/enemy.h"
#include "shooter/field_of_view.h"
#include "shooter/game_manager.h"
#include "shooter/player.h"

using namespace hs;

namespace {

// Bullet and Detour allocate with malloc, which the operator new counter does not see: their
// allocations are counted here, from before the first world is made.
std::atomic<long> gLibraryAllocations{0};

void* CountedBulletAlloc(size_t size) {
    gLibraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void* CountedDetourAlloc(size_t size, dtAllocHint) {
    gLibraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
const bool kLibraryAllocationsCounted = [] {
    btAlignedAllocSetCustom(CountedBulletAlloc, std::free);
    dtAllocSetCustom(CountedDetourAlloc, std::free);
    return true;
}();

long LibraryAllocations() {
    return gLibraryAllocations.load(std::memory_order_relaxed);
}
long AllAllocations() {
    return bench::AllocationCount() + LibraryAllocations();
}

constexpr float kDt = 1 / 60.f;
constexpr int kFullEnemies = 100, kFullAllies = 500, kFullShots = 300;
constexpr int kSoldierLayer = 10;  // enemies and allied soldiers
constexpr int kWalkable = 9;       // navigation areas 0 and 3
// The free-soldier rectangle of the arena, kept 3 units clear of its border.
constexpr float kMinX = -120, kMaxX = -9, kMinZ = -47, kMaxZ = 60;
constexpr float kPairHalfGap = 3.5f;  // the two enemies of a pair stand 7 units apart
constexpr float kShotHeight = 30;     // above every obstacle: shots fired here hit nothing

enum class Mode { Battle, HoldFire };

class StressArena {
  public:
    StressArena(int percent, Mode mode) {
        enemiesWanted_ = kFullEnemies * percent / 100;
        alliesWanted_ = kFullAllies * percent / 100;
        shotsWanted_ = kFullShots * percent / 100;
        try {
            Build(mode);
        } catch (const std::exception& e) {
            error_ = e.what();
        }
    }

    const std::string& error() const { return error_; }
    World& world() { return w_; }
    int shotsWanted() const { return shotsWanted_; }
    const std::vector<Ref<FieldOfView>>& sight() const { return sight_; }

    int EnemiesAlive() const {
        int n = 0;
        for (const Ref<Enemy>& e : enemies_) n += e && !e->isDead();
        return n;
    }
    int AlliesAlive() const {
        int n = 0;
        for (const Ref<Enemy>& e : enemies_)
            if (e)
                for (const AllieSoldierInfo& a : e->Allies)
                    n += a.SoldierInfo && !a.SoldierInfo->Dead;
        return n;
    }
    int ShotsInFlight() const {
        int n = 0;
        for (Component* c : w_.components())
            n += c && !c->isMarkedForDestroy() && dynamic_cast<BulletBehavior*>(c) != nullptr;
        return n;
    }
    // Objects made since the last call: shots, and the rest (effects).
    struct Spawned {
        int shots = 0, effects = 0;
    };
    Spawned TakeSpawned() {
        Spawned n;
        int top = watermark_;
        for (const auto& o : w_.objects())
            if (o && o->GetInstanceID() > watermark_) {
                ++(o->GetComponent<BulletBehavior>() ? n.shots : n.effects);
                top = std::max(top, o->GetInstanceID());
            }
        watermark_ = top;
        return n;
    }
    // Fires until the target number of shots is in flight (in battle from random enemies'
    // muzzles, at peace overhead); answers how many.
    int TopUpShots(Mode mode, int inFlight) {
        if (mode == Mode::HoldFire) {
            const int missing = std::max(0, shotsWanted_ - inFlight);
            FireOverhead(missing);
            return missing;
        }
        int fired = 0;
        Random& random = w_.random();
        for (; inFlight + fired < shotsWanted_; ++fired) {
            Enemy* e = enemies_[random.Range(0, static_cast<int>(enemies_.size()))].get();
            if (!e) break;
            const Transform& muzzle = e->FirePoint ? e->FirePoint->transform() : e->transform();
            LaunchShot(e->gameObject(), muzzle.position(), muzzle.forward());
        }
        return fired;
    }
    // Shots fired high above the arena, in rows of 50 side by side in one direction, each new
    // row beside the ones before: they meet nothing and fly their whole life.
    void FireOverhead(int count) {
        for (int k = 0; k < count; ++k, ++overheadFired_) {
            const int i = overheadFired_;
            Enemy* e = enemies_[static_cast<size_t>(i) % enemies_.size()].get();
            const Vector3 at{kMinX + 2.0f * static_cast<float>(i % 50), kShotHeight,
                             kMinZ + 2.0f * static_cast<float>((i / 50) % 50)};
            LaunchShot(e->gameObject(), at, {1, 0, 0});
        }
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) w_.Step(kDt);
    }

  private:
    void Build(Mode mode) {
        auto library = AssetLibrary::Open(HS_ASSETS_DIR, "shooter.json");
        w_.SetSceneSource(library);
        w_.LoadSceneNow(0);
        w_.Step(kDt);
        GameManager* gm = GameManager::Instance.get();
        if (!gm || !AppConstants::Instance) throw std::runtime_error("the arena has no match");
        gm->spawnAllowed = false;  // no stream of free soldiers: the crowd is the benchmark's
        gm->StartAction();
        if (Player* p = Player::Instance.get()) p->gameObject().SetActive(false);

        GameObject* proto = w_.Find("Enemies/Enemy1");
        if (!proto) throw std::runtime_error("the arena has no Enemies/Enemy1");
        proto->SetActive(false);
        // The arena's own soldiers leave; the crowd is made below.
        std::vector<Enemy*> ownEnemies;
        std::vector<AllieSoldier*> ownSoldiers;
        w_.FindObjectsOfType(ownEnemies);
        w_.FindObjectsOfType(ownSoldiers);
        for (Enemy* e : ownEnemies) w_.Destroy(&e->gameObject());
        for (AllieSoldier* s : ownSoldiers) w_.Destroy(&s->gameObject());

        // Posts: pairs facing each other, one pair per cell of a grid. The full crowd's grid
        // fills the rectangle; a smaller crowd takes as many cells of the same size as it
        // needs, around the middle, so every size has the same spacing between squads.
        auto gridFor = [](int pairs, int& cols, int& rows) {
            cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(pairs * 1.0))));
            rows = (pairs + cols - 1) / cols;
        };
        int fullCols = 0, fullRows = 0, cols = 0, rows = 0;
        gridFor((kFullEnemies + 1) / 2, fullCols, fullRows);
        const int pairs = (enemiesWanted_ + 1) / 2;
        gridFor(pairs, cols, rows);
        const float width = (kMaxX - kMinX) * static_cast<float>(cols) / fullCols;
        const float depth = (kMaxZ - kMinZ) * static_cast<float>(rows) / fullRows;
        const float minX = (kMinX + kMaxX - width) / 2, minZ = (kMinZ + kMaxZ - depth) / 2;
        struct Post {
            Vector3 at;
            float yaw;
        };
        std::vector<Post> posts;
        for (int i = 0; i < enemiesWanted_; ++i) {
            const int pair = i / 2, side = i % 2;
            const float cx = minX + width * (static_cast<float>(pair % cols) + 0.5f) / cols;
            const float cz = minZ + depth * (static_cast<float>(pair / cols) + 0.5f) / rows;
            const Vector3 want{cx + (side ? kPairHalfGap : -kPairHalfGap), 0, cz};
            NavMeshHit hit;
            const Vector3 at =
                NavMesh::SamplePosition(w_, want, hit, 6, kWalkable) ? hit.position : want;
            posts.push_back({at, side ? 270.0f : 90.0f});
        }

        // Free soldiers first, around each post; they become recruitable a second later.
        const Template& freeSoldier = AppConstants::Instance->AllieTemplate;
        for (int k = 0; k < alliesWanted_; ++k) {
            const Post& post = posts[k % posts.size()];
            const float a = static_cast<float>(k / posts.size()) * 72 * Mathf::Deg2Rad;
            GameObject* s = w_.Instantiate(
                freeSoldier, post.at + Vector3{std::sin(a), 0, std::cos(a)} * 0.6f, kIdentity);
            if (!s) throw std::runtime_error("cannot make a free soldier");
            s->GetComponent<AllieSoldier>()->Health = 1e9f;  // hits flash, nobody falls
        }
        Frames(75);  // 1.25 s

        // The enemies, on their posts: their recruiting contact takes the soldiers around them.
        for (const Post& post : posts) {
            GameObject* e = InstantiateCopyOf(w_, *proto, post.at, Quat::Euler(0, post.yaw, 0));
            if (!e) throw std::runtime_error("cannot copy the enemy soldier");
            e->name = "StressEnemy" + std::to_string(enemies_.size());
            e->SetActive(true);
            Enemy* enemy = e->GetComponent<Enemy>();
            enemy->invincible = true;
            enemies_.push_back(enemy);
            sight_.push_back(e->GetComponent<FieldOfView>());
        }
        Frames(30);
        // A soldier the navigation mesh set down out of reach is walked over to the enemy
        // with the fewest recruits.
        std::vector<AllieSoldier*> soldiers;
        for (int attempt = 0; attempt < 3 && AlliesAlive() < alliesWanted_; ++attempt) {
            soldiers.clear();
            w_.FindObjectsOfType(soldiers);
            for (AllieSoldier* s : soldiers) {
                if (!s->IsSingle()) continue;
                Enemy* fewest = nullptr;
                for (const Ref<Enemy>& e : enemies_)
                    if (e && (!fewest || e->Allies.size() < fewest->Allies.size()))
                        fewest = e.get();
                if (!fewest) break;
                const Vector3 at = fewest->transform().position();
                if (auto* agent = s->GetComponent<NavMeshAgent>()) agent->Warp(at);
                s->transform().SetPosition(at);
            }
            Frames(10);
        }
        if (AlliesAlive() != alliesWanted_)
            throw std::runtime_error(std::to_string(AlliesAlive()) + " soldiers recruited, not " +
                                     std::to_string(alliesWanted_));
        // The squads are complete: now the enemies may see each other.
        if (mode == Mode::Battle)
            for (const Ref<FieldOfView>& f : sight_) f->targetMask |= 1 << kSoldierLayer;
        watermark_ = 0;
        TakeSpawned();
    }

    World w_;
    int enemiesWanted_ = 0, alliesWanted_ = 0, shotsWanted_ = 0;
    std::vector<Ref<Enemy>> enemies_;
    std::vector<Ref<FieldOfView>> sight_;
    int watermark_ = 0;
    int overheadFired_ = 0;
    std::string error_;
};

void Population(benchmark::State& state, const StressArena& arena) {
    state.counters["enemies"] = arena.EnemiesAlive();
    state.counters["allies"] = arena.AlliesAlive();
}

// Allocations of one shot launch, on a batch fired overhead (they fly 3 s and vanish).
double AllocationsPerLaunch(StressArena& arena, int count) {
    const long before = AllAllocations();
    arena.FireOverhead(count);
    return static_cast<double>(AllAllocations() - before) / count;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    const size_t k = static_cast<size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
    return values[k];
}

void BM_StressFrame(benchmark::State& state, Mode mode) {
    StressArena arena(static_cast<int>(state.range(0)), mode);
    if (!arena.error().empty()) {
        state.SkipWithError(arena.error().c_str());
        return;
    }
    long topups = 0, topupAllocs = 0, allocs = 0, libraryAllocs = 0, shotsSpawned = 0, effects = 0,
         shots = 0;
    long frames = 0;
    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    double perLaunch = 0;
    if (mode == Mode::Battle) {
        perLaunch = AllocationsPerLaunch(arena, 20);
        arena.Frames(200);  // 3.3 s of battle before measuring; the batch has vanished by then
    } else {
        perLaunch = AllocationsPerLaunch(arena, arena.shotsWanted());
        arena.Frames(1);  // the shots' first frame (their start) is not a steady frame
    }
    arena.TakeSpawned();
    for (auto _ : state) {
        state.PauseTiming();
        const int inFlight = arena.ShotsInFlight();
        const long beforeTopUp = AllAllocations();
        topups += arena.TopUpShots(mode, inFlight);
        topupAllocs += AllAllocations() - beforeTopUp;
        arena.TakeSpawned();
        state.ResumeTiming();
        const long before = AllAllocations(), libraryBefore = LibraryAllocations();
        const auto start = std::chrono::steady_clock::now();
        arena.world().Step(kDt);
        const auto took = std::chrono::steady_clock::now() - start;
        allocs += AllAllocations() - before;
        libraryAllocs += LibraryAllocations() - libraryBefore;
        times.push_back(std::chrono::duration<double, std::milli>(took).count());
        state.PauseTiming();
        const StressArena::Spawned made = arena.TakeSpawned();
        shotsSpawned += made.shots;
        effects += made.effects;
        shots += arena.ShotsInFlight();
        ++frames;
        state.ResumeTiming();
    }
    const double n = static_cast<double>(frames);
    // In battle a launch is measured on the top-ups, fired among the fighting crowd.
    if (mode == Mode::Battle && topups > 0)
        perLaunch = static_cast<double>(topupAllocs) / static_cast<double>(topups);
    state.counters["allocs/frame"] = static_cast<double>(allocs) / n;
    state.counters["lib allocs/frame"] = static_cast<double>(libraryAllocs) / n;
    state.counters["spawned/frame"] = static_cast<double>(shotsSpawned + effects) / n;
    state.counters["effects/frame"] = static_cast<double>(effects) / n;
    state.counters["allocs/launch"] = perLaunch;
    state.counters["unspawned allocs/frame"] =
        (static_cast<double>(allocs) - static_cast<double>(shotsSpawned) * perLaunch) / n;
    state.counters["shots"] = static_cast<double>(shots) / n;
    state.counters["p95 ms"] = Percentile(times, 0.95);
    state.counters["worst ms"] = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    state.counters["topups/frame"] = static_cast<double>(topups) / n;
    Population(state, arena);
}

// One sight search, or one cone rebuild, of every enemy.
void BM_Sight(benchmark::State& state, bool cones) {
    StressArena arena(static_cast<int>(state.range(0)), Mode::Battle);
    if (!arena.error().empty()) {
        state.SkipWithError(arena.error().c_str());
        return;
    }
    arena.Frames(200);
    long allocs = 0, passes = 0;
    for (auto _ : state) {
        const long before = AllAllocations();
        for (const Ref<FieldOfView>& f : arena.sight())
            if (f) {
                if (cones)
                    f->DrawFieldOfView();
                else
                    f->FindVisibleTargets();
            }
        allocs += AllAllocations() - before;
        ++passes;
    }
    state.counters["allocs/pass"] = static_cast<double>(allocs) / static_cast<double>(passes);
    Population(state, arena);
}

}  // namespace

static void BM_ShooterStressFrame_Battle(benchmark::State& state) {
    BM_StressFrame(state, Mode::Battle);
}
static void BM_ShooterStressFrame_HoldFire(benchmark::State& state) {
    BM_StressFrame(state, Mode::HoldFire);
}
static void BM_ShooterSightSearch(benchmark::State& state) {
    BM_Sight(state, false);
}
static void BM_ShooterConeRebuild(benchmark::State& state) {
    BM_Sight(state, true);
}
// Fixed frame counts, so every size measures the same stretch of play: five seconds of
// battle; six at peace (two of the enemies' wander cycles).
BENCHMARK(BM_ShooterStressFrame_Battle)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShooterStressFrame_HoldFire)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(360)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShooterSightSearch)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShooterConeRebuild)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
