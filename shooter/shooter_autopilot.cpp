// The squad shooter's bot for `heelsquad sim --autopilot` on the third-person arenas, the level
// designers' proof that an arena can be won: it presses start, gathers a squad from the free
// soldiers nearest to it, collects the pickables the fallen enemies leave, and leads its squad
// against the enemies one at a time, circling each target while the soldier and its squad fire,
// so that the target keeps moving and its shots go wide. It walks the navigation mesh's paths,
// so cover walls do not stop it. After the match it lets go of the joystick.
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "cli/autopilot.h"
#include "engine/engine.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/physics.h"
#include "engine/ui/button.h"
#include "shooter/allie_soldier.h"
#include "shooter/enemy.h"
#include "shooter/game_manager.h"
#include "shooter/player.h"

namespace hs {
namespace {

constexpr const char* kStartButton = "Canvas/StartButton";
// Recruits it gathers before it looks for a fight, and again whenever the squad has shrunk
// below the lower count.
constexpr size_t kSquadToAttack = 7;
constexpr size_t kSquadToRegroup = 3;
// Free soldiers and pickables further than this from it are not worth the walk while an enemy
// is near; enemies closer than this to a goal make that goal unsafe to gather.
constexpr float kGatherReach = 45;
constexpr float kUnsafeNearEnemy = 22;
// The distance it keeps from its target while circling it: inside its own shooting range and
// close enough for the squad, far enough that it does not stand in the target's way.
constexpr float kCircleRadius = 5.5f;
// How often the path to the goal is planned again, and how close a path corner counts as
// reached.
constexpr float kReplanSeconds = 0.25f;
constexpr float kCornerReached = 0.6f;
constexpr int kObstacleMask = 1 << 9;  // the arenas' cover and boundary walls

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
        const size_t squad = soldier.Allies().size();
        if (squad >= kSquadToAttack) attacking_ = true;
        if (squad < kSquadToRegroup) attacking_ = false;

        // Engaged: circle the target.
        GameObject* target = soldier.IsInAttackMode() ? soldier.CurrentTarget.get() : nullptr;
        if (target) return Circle(world, here, target->transform().position());

        GameObject* goal = nullptr;
        if (!attacking_ || enemies_.empty()) goal = NearestSafe(here, recruits_);
        if (!goal) goal = NearestSafe(here, pickables_);
        if (!goal) goal = NearestEnemy(here);
        if (!goal) goal = Nearest(here, recruits_, std::numeric_limits<float>::max());
        if (!goal) return {0, 0};
        return Walk(world, here, goal->transform().position());
    }

    // The live enemies, the free soldiers that can still be recruited and the armed pickables.
    void Gather(World& world) {
        enemies_.clear();
        recruits_.clear();
        pickables_.clear();
        found_.clear();
        world.FindGameObjectsWithTag("NPC", found_);
        for (GameObject* go : found_)
            if (const Enemy* e = go->GetComponent<Enemy>(); e && !e->isDead()) enemies_.push_back(go);
        found_.clear();
        world.FindGameObjectsWithTag("Allie", found_);
        for (GameObject* go : found_)
            if (const AllieSoldier* s = go->GetComponent<AllieSoldier>(); s && s->IsSingle())
                recruits_.push_back(go);
        found_.clear();
        world.FindGameObjectsWithTag("Pickable", found_);
        for (GameObject* go : found_) {
            const Collider* box = go->GetComponent<BoxCollider>();
            if (box && box->enabled()) pickables_.push_back(go);
        }
    }

    GameObject* Nearest(const Vector3& here, const std::vector<GameObject*>& among, float reach) const {
        GameObject* best = nullptr;
        float bestDistance = reach;
        for (GameObject* go : among) {
            const float d = FlatDistance(here, go->transform().position());
            if (d < bestDistance) bestDistance = d, best = go;
        }
        return best;
    }

    // The nearest goal within reach that no enemy stands close to.
    GameObject* NearestSafe(const Vector3& here, const std::vector<GameObject*>& among) const {
        GameObject* best = nullptr;
        float bestDistance = kGatherReach;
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

    // The enemy to fight next: the nearest, counting each of its own soldiers as extra distance.
    GameObject* NearestEnemy(const Vector3& here) const {
        GameObject* best = nullptr;
        float bestScore = std::numeric_limits<float>::max();
        for (GameObject* go : enemies_) {
            const Enemy* e = go->GetComponent<Enemy>();
            const float score = FlatDistance(here, go->transform().position()) +
                                12.0f * static_cast<float>(e->Allies.size());
            if (score < bestScore) bestScore = score, best = go;
        }
        return best;
    }

    // Follows the navigation mesh's path towards `to`.
    Vector2 Walk(World& world, const Vector3& here, const Vector3& to) {
        const double now = world.time.timeD;
        if (now >= replanAt_ || FlatDistance(to, planned_) > 1) {
            corners_.clear();
            if (!NavMesh::CalculatePath(world, here, to, NavMesh::AllAreas, corners_)) corners_.clear();
            planned_ = to;
            replanAt_ = now + kReplanSeconds;
        }
        for (const Vector3& corner : corners_)
            if (FlatDistance(here, corner) > kCornerReached) return Flat(corner - here);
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
            move = Vec::Normalized(Vector3(-out.z * circleSign_, 0, out.x * circleSign_) + out * pull);
        }
        return Flat(move);
    }

    bool attacking_ = false;
    float circleSign_ = 1;
    double replanAt_ = 0;
    Vector3 planned_{0, 0, 0};
    std::vector<Vector3> corners_;
    std::vector<GameObject*> found_, enemies_, recruits_, pickables_;
};

[[maybe_unused]] const bool kRegistered = [] {
    cli::RegisterAutopilot(
        "shooter", [](World& w) { return HasThirdPersonPlayer(w); },
        [](World&) { return std::make_unique<ShooterAutopilot>(); });
    return true;
}();

}  // namespace
}  // namespace hs
