#include "shooter/squad_autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/ui/button.h"
#include "shooter/allie_soldier.h"
#include "shooter/enemy.h"
#include "shooter/game_manager.h"
#include "shooter/player_soldier.h"

namespace hs {
namespace {

constexpr const char* kStartButton = "Canvas/StartButton";
// How long a player looks at the end panel before pressing its button (real seconds).
constexpr double kPanelPause = 1.5;
// The squad it gathers before it takes on an enemy without soldiers of its own; each of the
// enemy's soldiers asks for one more, and below kHealBelow health it gathers first (every recruit
// and pickable heals).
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
// Unengaged enemies this close are inside the soldier's sensing volume (8) with their bodies.
// Stepping out of one goes on until it is kStepOutTo away: a body that stays at the volume's
// edge never enters it, and a bot that turned back at kReengageDistance would walk to and fro
// across that edge without the body ever crossing it. A step out that takes longer than
// kStepOutSeconds (a wall the path cannot get round) is given up, and for kStepOutPause it walks
// on as if that enemy were outside.
constexpr float kReengageDistance = 8.5f;
constexpr float kStepOutTo = 10.5f;
constexpr double kStepOutSeconds = 3;
constexpr double kStepOutPause = 2;
// How often the path to the goal is planned again, and how close a path corner counts as
// reached.
constexpr float kReplanSeconds = 0.25f;
constexpr float kCornerReached = 0.6f;
// A gathering goal it has not come 1 unit nearer to in this long is given up.
constexpr double kNoProgressSeconds = 4;

// The squad it wants before it takes on `prey`: a few soldiers, and one more for each of the
// prey's own.
size_t SquadFor(GameObject& prey) {
    return kSquadBase + prey.GetComponent<Enemy>()->Allies.size();
}

// How far away an enemy is, counting each of its own soldiers as extra distance. An enemy that
// wanders is hard to catch up with unless it is near: it comes close by itself soon enough, so
// the ones that hold their posts go first.
float PreyScore(const Vector3& here, GameObject& enemy) {
    const Enemy& e = *enemy.GetComponent<Enemy>();
    const float distance = SquadAutopilot::FlatDistance(here, enemy.transform().position());
    const bool elusive = e.wanderRadius > 0 && distance > kNearWanderer;
    return distance + kDistancePerEnemySoldier * static_cast<float>(e.Allies.size()) +
           (elusive ? kWandererPenalty : 0);
}

// Where to head for `prey`: a far wanderer is met where it is walking to.
Vector3 Intercept(const Vector3& here, GameObject& prey) {
    const Vector3 at = prey.transform().position();
    const NavMeshAgent* agent = prey.GetComponent<NavMeshAgent>();
    if (!agent || SquadAutopilot::FlatDistance(here, at) < kNearWanderer || !agent->hasPath())
        return at;
    return agent->destination();
}

// The button on `panel` bound to the match operation `op`.
Button* PanelButton(GameObject& panel, std::string_view op) {
    std::vector<Button*> buttons;
    panel.GetComponentsInChildren(buttons);
    for (Button* b : buttons)
        for (const ButtonBinding& binding : b->onClick)
            if (binding.operation == op) return b;
    return nullptr;
}

}  // namespace

float SquadAutopilot::FlatDistance(const Vector3& a, const Vector3& b) {
    return Vec::Distance(Vector3(a.x, 0, a.z), Vector3(b.x, 0, b.z));
}

Vector2 SquadAutopilot::Flat(const Vector3& v) {
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 1e-3f ? Vector2(v.x / length, v.z / length) : Vector2(0, 0);
}

void SquadAutopilot::Frame(World& world) {
    // Wait for the scene's first frame, so the match has started before the press.
    if (world.time.frameCount < 1) return;
    GameManager* match = GameManager::Instance.get();
    PlayerSoldier* soldier = Soldier();
    if (!match || !soldier) return;
    if (!match->gameStarted) PressStart(world, *match);
    const bool panel = (match->GameOverPanel && match->GameOverPanel->activeSelf()) ||
                       (match->GameEndPanel && match->GameEndPanel->activeSelf());
    if (panel || soldier->IsDead() || soldier->celebrating) {
        world.input().SetJoystick({0, 0});
        if (!released_) ReleaseInput(world);
        released_ = true;
        if (panel) AfterMatch(world, *match);
        return;
    }
    Play(world, *soldier);
}

void SquadAutopilot::PressStart(World& world, GameManager& match) {
    GameObject* start = world.Find(kStartButton);
    Button* button = start ? start->GetComponent<Button>() : nullptr;
    if (button && button->isActiveAndEnabled())
        button->Press();
    else
        match.StartAction();
}

void SquadAutopilot::AfterMatch(World& world, GameManager& match) {
    if (panelButtonPressed_) return;
    const double now = world.time.realD;
    if (panelSeenAt_ < 0) panelSeenAt_ = now;
    if (now - panelSeenAt_ < kPanelPause) return;
    panelButtonPressed_ = true;
    // The defeat panel wins over the victory panel: a soldier that died has lost.
    const bool lost = match.GameEndPanel && match.GameEndPanel->activeSelf();
    GameObject* panel = lost ? match.GameEndPanel.get() : match.GameOverPanel.get();
    const char* op = lost ? "Restart" : "OtherMode";
    if (Button* button = PanelButton(*panel, op); button && button->isActiveAndEnabled())
        button->Press();
    else if (lost)
        match.Restart();
    else
        match.OtherMode();
}

// ---------------------------------------------------------------- reading the arena

void SquadAutopilot::Gather(World& world) {
    enemies_.clear();
    recruits_.clear();
    pickables_.clear();
    found_.clear();
    world.FindGameObjectsWithTag("NPC", found_);
    for (GameObject* go : found_)
        if (const Enemy* e = go->GetComponent<Enemy>(); e && !e->isDead()) enemies_.push_back(go);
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

GameObject* SquadAutopilot::Nearest(const Vector3& here, const std::vector<GameObject*>& among,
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
GameObject* SquadAutopilot::NearestSafe(const Vector3& here, const std::vector<GameObject*>& among,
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

bool SquadAutopilot::NearAnEnemy(const Vector3& at) const {
    for (GameObject* e : enemies_)
        if (FlatDistance(at, e->transform().position()) < kUnsafeNearEnemy) return true;
    return false;
}

GameObject* SquadAutopilot::UnengagedEnemyInside(World& world, const Vector3& here) {
    const double now = world.time.timeD;
    if (GameObject* enemy = steppingOutOf_.get()) {
        const bool alive = std::find(enemies_.begin(), enemies_.end(), enemy) != enemies_.end();
        if (!alive || FlatDistance(here, enemy->transform().position()) >= kStepOutTo) {
            steppingOutOf_ = nullptr;
        } else if (now > stepOutUntil_) {
            stepOutGivenUp_ = enemy->GetInstanceID();
            stepOutAgainAt_ = now + kStepOutPause;
            steppingOutOf_ = nullptr;
        } else {
            return enemy;
        }
    }
    GameObject* close = Nearest(here, enemies_, kReengageDistance);
    if (!close || (close->GetInstanceID() == stepOutGivenUp_ && now < stepOutAgainAt_))
        return nullptr;
    steppingOutOf_ = close;
    stepOutUntil_ = now + kStepOutSeconds;
    return close;
}

Vector2 SquadAutopilot::StepOutOf(World& world, const Vector3& here, GameObject& enemy) {
    const Vector3 at = enemy.transform().position();
    const Vector2 away = Flat(here - at);
    if (away.x == 0 && away.y == 0) return Flat(Vector3(1, 0, 0));
    return Walk(world, here, at + Vector3(away.x, 0, away.y) * (kStepOutTo + 1));
}

// ---------------------------------------------------------------- choosing where to go

bool SquadAutopilot::ChooseGoal(World& world, PlayerSoldier& soldier, Vector3& goal) {
    const Vector3 here = soldier.transform().position();
    // The enemy to fight next: the best one, kept while no other is clearly better.
    if (!prey_ || prey_->GetComponent<Enemy>()->isDead()) prey_ = nullptr;
    GameObject* best = ChoosePrey(here);
    if (!prey_ || (best && PreyScore(here, *best) < PreyScore(here, *prey_) - kSwitchPreyMargin))
        prey_ = best;
    GameObject* prey = prey_.get();
    GameObject* target = nullptr;
    if (!prey || soldier.Allies().size() < SquadFor(*prey) || soldier.Health < kHealBelow)
        target = NearestSafe(here, recruits_, kGatherReach);
    else
        target = NearestSafe(here, recruits_, kOnTheWay);
    if (!target) target = NearestSafe(here, pickables_, kGatherReach);
    if (!target && prey) {
        goal = Intercept(here, *prey);
        return true;
    }
    if (!target) target = Nearest(here, recruits_, std::numeric_limits<float>::max());
    if (!target) return false;
    WatchProgress(world, here, *target);
    goal = target->transform().position();
    return true;
}

GameObject* SquadAutopilot::ChoosePrey(const Vector3& here) const {
    GameObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (GameObject* go : enemies_)
        if (const float score = PreyScore(here, *go); score < bestScore)
            bestScore = score, best = go;
    return best;
}

// A free soldier or pickable it cannot get nearer to (it stands where the path does not reach)
// is given up for the rest of the match.
void SquadAutopilot::WatchProgress(World& world, const Vector3& here, GameObject& goal) {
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

bool SquadAutopilot::GivenUp(const GameObject& go) const {
    return std::find(givenUp_.begin(), givenUp_.end(), go.GetInstanceID()) != givenUp_.end();
}

// ---------------------------------------------------------------- walking

Vector2 SquadAutopilot::Walk(World& world, const Vector3& here, const Vector3& to) {
    const double now = world.time.timeD;
    if (now >= replanAt_ || FlatDistance(to, planned_) > 1) {
        corners_.clear();
        if (!NavMesh::CalculatePath(world, here, to, NavMesh::AllAreas, corners_)) corners_.clear();
        planned_ = to;
        replanAt_ = now + kReplanSeconds;
    }
    // The first corner is where the path was planned from, already behind.
    for (size_t i = 1; i < corners_.size(); ++i)
        if (FlatDistance(here, corners_[i]) > kCornerReached) return Flat(corners_[i] - here);
    return Flat(to - here);
}

}  // namespace hs
