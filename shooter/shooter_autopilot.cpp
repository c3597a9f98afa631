// The squad shooter's bot for `heelsquad sim --autopilot` on the third-person arenas, the level
// designers' proof that an arena can be won: it presses start, gathers a squad from the free
// soldiers nearest to it, collects the pickables the fallen enemies leave, and leads its squad
// against the enemies one at a time, circling each target while the soldier and its squad fire,
// so that the target keeps moving and its shots go wide. It walks the navigation mesh's paths,
// so cover walls do not stop it. After the match it lets go of the joystick.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "cli/autopilot.h"
#include "engine/engine.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/ui/button.h"
#include "shooter/allie_soldier.h"
#include "shooter/enemy.h"
#include "shooter/game_manager.h"
#include "shooter/player.h"

namespace hs {
namespace {

constexpr const char* kStartButton = "Canvas/StartButton";
// The squad it gathers before it takes on an enemy without soldiers of its own; each of the
// enemy's soldiers asks for one more, and below kHealBelow health it gathers first (every recruit
// heals).
constexpr size_t kSquadBase = 2;
constexpr float kHealBelow = 50;
// Choosing the next enemy, each of its soldiers counts as this much extra distance; it turns to
// another enemy only when that one scores better by the margin.
constexpr float kDistancePerEnemySoldier = 12;
constexpr float kSwitchPreyMargin = 10;
// A wandering enemy further than kNearWanderer counts kWandererPenalty further still.
constexpr float kNearWanderer = 25;
constexpr float kWandererPenalty = 80;
// Free soldiers and pickables further than this from it are not worth the walk while an enemy
// is near; enemies closer than this to a goal make that goal unsafe to gather.
constexpr float kGatherReach = 45;
// Free soldiers this close are worth the detour whatever the squad.
constexpr float kOnTheWay = 10;
constexpr float kUnsafeNearEnemy = 22;
// The distance it keeps from its target while circling it: inside its own shooting range and
// close enough for the squad, far enough that it does not stand in the target's way.
constexpr float kCircleRadius = 5.5f;
// Unengaged enemies this close are inside the soldier's sensing volume (8) with their bodies.
constexpr float kReengageDistance = 8.5f;
// How often the path to the goal is planned again, and how close a path corner counts as
// reached.
constexpr float kReplanSeconds = 0.25f;
constexpr float kCornerReached = 0.6f;
constexpr int kObstacleMask = 1 << 9;
// A gathering goal it has not come 1 unit nearer to in this long is given up.
constexpr double kNoProgressSeconds = 4;  // the arenas' cover and boundary walls

float FlatDistance(const Vector3& a, const Vector3& b) {
    return Vec::Distance(Vector3(a.x, 0, a.z), Vector3(b.x, 0, b.z));
}

Vector2 Flat(const Vector3& v) {
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 1e-3f ? Vector2(v.x / length, v.z / length) : Vector2(0, 0);
}

bool HasThirdPersonPlayer(const World& world) {
    for (const auto& go : world.objects())
        if (go && !go->isMarkedForDestroy() && go->GetComponent<Player>()) return true;
    return false;
}

class ShooterAutopilot : public cli::Autopilot {
  public:
    void Frame(World& world) override {
        // Wait for the scene's first frame, so the match has started before the press.
        if (world.time.frameCount < 1) return;
        GameManager* match = GameManager::Instance.get();
        Player* soldier = Player::Instance.get();
        if (!match || !soldier) return;
        if (!match->gameStarted) PressStart(world, *match);
        if (MatchOver(*match, *soldier)) {
            world.input().SetJoystick({0, 0});
            return;
        }
        world.input().SetJoystick(Steer(world, *soldier));
    }

  private:
    static void PressStart(World& world, GameManager& match) {
        GameObject* start = world.Find(kStartButton);
        Button* button = start ? start->GetComponent<Button>() : nullptr;
        if (button && button->isActiveAndEnabled())
            button->Press();
        else
            match.StartAction();
    }

    static bool MatchOver(const GameManager& match, const Player& soldier) {
        const bool shown = (match.GameOverPanel && match.GameOverPanel->activeSelf()) ||
                           (match.GameEndPanel && match.GameEndPanel->activeSelf());
        return shown || soldier.IsDead() || soldier.celebrating;
    }

    Vector2 Steer(World& world, Player& soldier) {
        const Vector3 here = soldier.transform().position();
        Gather(world);

        // Engaged: circle the target.
        GameObject* target = soldier.IsInAttackMode() ? soldier.CurrentTarget.get() : nullptr;
        if (target) return Circle(world, here, target->transform().position());
        // An enemy that came into the sensing volume while another was engaged is not engaged
        // until it enters again: step back out of it, so that it does.
        if (GameObject* close = Nearest(here, enemies_, kReengageDistance))
            return Flat(here - close->transform().position());

        // The enemy to fight next: the best one, kept while no other is clearly better.
        if (!prey_ || prey_->GetComponent<Enemy>()->isDead()) prey_ = nullptr;
        GameObject* best = ChoosePrey(here);
        if (!prey_ ||
            (best && PreyScore(here, *best) < PreyScore(here, *prey_) - kSwitchPreyMargin))
            prey_ = best;
        GameObject* prey = prey_.get();
        GameObject* goal = nullptr;
        if (!prey || soldier.Allies().size() < SquadFor(*prey) || soldier.Health < kHealBelow)
            goal = NearestSafe(here, recruits_, kGatherReach);
        else
            goal = NearestSafe(here, recruits_, kOnTheWay);
        if (!goal) goal = NearestSafe(here, pickables_, kGatherReach);
        if (!goal && prey) return Walk(world, here, Intercept(here, *prey));
        if (!goal) goal = Nearest(here, recruits_, std::numeric_limits<float>::max());
        if (goal) WatchProgress(world, here, *goal);
        if (std::getenv("H6DBG") && world.time.frameCount % 60 == 0)
            fprintf(
                stderr,
                "%.1f here %.0f %.0f squad %zu hp %.0f prey %s goal %s at %.0f %.0f recruits %zu\n",
                world.time.timeD, here.x, here.z, soldier.Allies().size(), soldier.Health,
                prey ? prey->name.c_str() : "-", goal ? goal->name.c_str() : "-",
                goal ? goal->transform().position().x : 0.0f,
                goal ? goal->transform().position().z : 0.0f, recruits_.size());
        if (!goal) return {0, 0};
        return Walk(world, here, goal->transform().position());
    }

    // The squad it wants before it takes on `prey`: a few soldiers, and one more for each of
    // the prey's own.
    static size_t SquadFor(GameObject& prey) {
        return kSquadBase + prey.GetComponent<Enemy>()->Allies.size();
    }

    // A free soldier or pickable it cannot get nearer to (it stands where the path does not
    // reach) is given up for the rest of the match.
    void WatchProgress(World& world, const Vector3& here, GameObject& goal) {
        const double now = world.time.timeD;
        const float d = FlatDistance(here, goal.transform().position());
        if (goal.GetInstanceID() != watchedGoal_ || d < closest_ - 1) {
            watchedGoal_ = goal.GetInstanceID();
            closest_ = d;
            progressAt_ = now;
        } else if (now - progressAt_ > kNoProgressSeconds) {
            givenUp_.push_back(watchedGoal_);
            watchedGoal_ = 0;
        }
    }

    bool GivenUp(const GameObject& go) const {
        return std::find(givenUp_.begin(), givenUp_.end(), go.GetInstanceID()) != givenUp_.end();
    }

    // The live enemies, the free soldiers that can be recruited and the armed pickables.
    void Gather(World& world) {
        enemies_.clear();
        recruits_.clear();
        pickables_.clear();
        found_.clear();
        world.FindGameObjectsWithTag("NPC", found_);
        for (GameObject* go : found_)
            if (const Enemy* e = go->GetComponent<Enemy>(); e && !e->isDead())
                enemies_.push_back(go);
        // Free soldiers in their first second cannot be recruited yet, but soon can.
        soldiers_.clear();
        world.FindObjectsOfType(soldiers_);
        for (AllieSoldier* s : soldiers_) {
            GameObject& go = s->gameObject();
            if (s->IsSingle() && !s->IsDead() && go.activeInHierarchy() && !GivenUp(go))
                recruits_.push_back(&go);
        }
        found_.clear();
        world.FindGameObjectsWithTag("Pickable", found_);
        for (GameObject* go : found_) {
            const Collider* box = go->GetComponent<BoxCollider>();
            if (box && box->enabled() && !GivenUp(*go)) pickables_.push_back(go);
        }
    }

    GameObject* Nearest(const Vector3& here, const std::vector<GameObject*>& among,
                        float reach) const {
        GameObject* best = nullptr;
        float bestDistance = reach;
        for (GameObject* go : among) {
            const float d = FlatDistance(here, go->transform().position());
            if (d < bestDistance) bestDistance = d, best = go;
        }
        return best;
    }

    // The nearest goal within `reach` that no enemy stands close to.
    GameObject* NearestSafe(const Vector3& here, const std::vector<GameObject*>& among,
                            float reach) const {
        GameObject* best = nullptr;
        float bestDistance = reach;
        for (GameObject* go : among) {
            const Vector3 at = go->transform().position();
            const float d = FlatDistance(here, at);
            if (d >= bestDistance || NearAnEnemy(at)) continue;
            bestDistance = d, best = go;
        }
        return best;
    }

    bool NearAnEnemy(const Vector3& at) const {
        for (GameObject* e : enemies_)
            if (FlatDistance(at, e->transform().position()) < kUnsafeNearEnemy) return true;
        return false;
    }

    // Where to head for `prey`: a far wanderer is met where it is walking to.
    static Vector3 Intercept(const Vector3& here, GameObject& prey) {
        const Vector3 at = prey.transform().position();
        const NavMeshAgent* agent = prey.GetComponent<NavMeshAgent>();
        if (!agent || FlatDistance(here, at) < kNearWanderer || !agent->hasPath()) return at;
        return agent->destination();
    }

    // How far away an enemy is, counting each of its own soldiers as extra distance. An enemy
    // that wanders is hard to catch up with unless it is near: it comes close by itself soon
    // enough, so the ones that hold their posts go first.
    static float PreyScore(const Vector3& here, GameObject& enemy) {
        const Enemy& e = *enemy.GetComponent<Enemy>();
        const float distance = FlatDistance(here, enemy.transform().position());
        const bool elusive = e.wanderRadius > 0 && distance > kNearWanderer;
        return distance + kDistancePerEnemySoldier * static_cast<float>(e.Allies.size()) +
               (elusive ? kWandererPenalty : 0);
    }

    GameObject* ChoosePrey(const Vector3& here) const {
        GameObject* best = nullptr;
        float bestScore = std::numeric_limits<float>::max();
        for (GameObject* go : enemies_)
            if (const float score = PreyScore(here, *go); score < bestScore)
                bestScore = score, best = go;
        return best;
    }

    // Follows the navigation mesh's path towards `to`.
    Vector2 Walk(World& world, const Vector3& here, const Vector3& to) {
        const double now = world.time.timeD;
        if (now >= replanAt_ || FlatDistance(to, planned_) > 1) {
            corners_.clear();
            if (!NavMesh::CalculatePath(world, here, to, NavMesh::AllAreas, corners_))
                corners_.clear();
            planned_ = to;
            replanAt_ = now + kReplanSeconds;
        }
        // The first corner is where the path was planned from, already behind.
        for (size_t i = 1; i < corners_.size(); ++i)
            if (FlatDistance(here, corners_[i]) > kCornerReached) return Flat(corners_[i] - here);
        return Flat(to - here);
    }

    // Walks round the target at kCircleRadius, turning back when a wall is in the way.
    Vector2 Circle(World& world, const Vector3& here, const Vector3& centre) {
        Vector3 out = here - centre;
        out.y = 0;
        const float distance = std::sqrt(out.x * out.x + out.z * out.z);
        if (distance < 1e-3f) out = Vector3(1, 0, 0);
        out = Vec::Normalized(out);
        const Vector3 tangent(-out.z * circleSign_, 0, out.x * circleSign_);
        const float pull = Mathf::Clamp((kCircleRadius - distance) / 4, -1.0f, 1.0f);
        Vector3 move = Vec::Normalized(tangent + out * pull);
        if (Physics::Raycast(world, here + Vector3(0, 1, 0), move, nullptr, 2.0f, kObstacleMask)) {
            circleSign_ = -circleSign_;
            move =
                Vec::Normalized(Vector3(-out.z * circleSign_, 0, out.x * circleSign_) + out * pull);
        }
        return Flat(move);
    }

    Ref<GameObject> prey_;
    int watchedGoal_ = 0;  // instance id of the goal whose progress is watched
    float closest_ = 0;    // the nearest it has come to that goal
    double progressAt_ = 0;
    std::vector<int> givenUp_;
    float circleSign_ = 1;
    double replanAt_ = 0;
    Vector3 planned_{0, 0, 0};
    std::vector<Vector3> corners_;
    std::vector<GameObject*> found_, enemies_, recruits_, pickables_;
    std::vector<AllieSoldier*> soldiers_;
};

[[maybe_unused]] const bool kRegistered = [] {
    cli::RegisterAutopilot(
        "shooter", [](World& w) { return HasThirdPersonPlayer(w); },
        [](World&) { return std::make_unique<ShooterAutopilot>(); });
    return true;
}();

}  // namespace
}  // namespace hs
