// The squad shooter's bot for `heelsquad sim --autopilot` on the first-person arena. It plays
// the way a player holding the phone does: the joystick turns the soldier (and the view with
// it) towards the enemy it fights, walks it within range and holds it there, and the fire
// button stays down while that enemy is within shooting range. Between fights it gathers free
// soldiers and the pickables the fallen enemies drop (each one grows the gun), and picks its
// enemies as the third-person bot does (squad_autopilot.h). It fights only the enemy its fire
// routine is engaged with, so that the last enemy falls to that routine, whose end wins the
// match.
#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "shooter/app_constants.h"
#include "shooter/cameras/fps_cam_manager.h"
#include "shooter/fps_player.h"
#include "shooter/squad_autopilot.h"

namespace hs {
namespace {

// The fire button: mouse button 1, as the window's on-screen Fire button feeds it. Held, it
// fires one shot a frame besides the fire routine's (one every 0.1 to 0.15 s): a soldier that
// stands still to aim needs them, since tapping it at a quarter of that rate lost one match in
// ten of the shipped arena.
constexpr int kFireButton = 1;
// It stops walking towards its target this close: well inside the shooting range, out of the
// way of the target's own walk.
constexpr float kFightDistance = 8;
// The sight line counts as on the target while it passes this close to the aim point (a
// soldier's body is 0.35 across each way).
constexpr float kAimSlack = 0.12f;
// How fast the shipped shots fly: an impulse of BulletRange (10) on a body of mass 0.2.
constexpr float kShotSpeed = 50;
// A shot's ball: the shipped shot's sphere (radius 0.5) times the soldier's bulletScale, and the
// room it wants beside a wall.
constexpr float kShotRadius = 0.5f;
constexpr float kShotMargin = 0.05f;
// It backs off from a target nearer than the muzzle plus kTooClose (the target's body and the
// shot's ball), until the target is kFarEnough beyond the muzzle: no further, since leaving the
// target's own sensing volume (5 units round it) ends the engagement, and a last enemy that
// then falls to the squad's shots wins nothing (only the end of a fire routine does).
constexpr float kTooClose = 0.8f;
constexpr float kFarEnough = 1.4f;
constexpr double kBackOffSeconds = 1.5;
// The arena's cover and boundary walls (layer 9), and the layer the first-person view moves a
// wall to while it stands close in front of the camera (FPSCamManager): that wall still stops
// the shots, so it still counts.
constexpr int kObstacleMask = 1 << 9 | 1 << FPSCamManager::kHiddenLayer;

bool HasFirstPersonPlayer(const World& world) {
    for (const auto& go : world.objects())
        if (go && !go->isMarkedForDestroy() && go->GetComponent<FPSPlayer>()) return true;
    return false;
}

class FpsAutopilot : public SquadAutopilot {
  protected:
    PlayerSoldier* Soldier() const override { return FPSPlayer::Instance.get(); }

    void Play(World& world, PlayerSoldier& soldier) override {
        bool fire = false;
        world.input().SetJoystick(Steer(world, soldier, fire));
        world.input().SetMouseButton(kFireButton, fire);
    }

    void ReleaseInput(World& world) override { world.input().SetMouseButton(kFireButton, false); }

  private:
    Vector2 Steer(World& world, PlayerSoldier& soldier, bool& fire) {
        const Vector3 here = soldier.transform().position();
        Gather(world);
        GameObject* target = soldier.IsInAttackMode() ? soldier.CurrentTarget.get() : nullptr;
        if (target) return Fight(world, soldier, *target, fire);
        // An enemy that came into the sensing volume while another was engaged is not engaged
        // until it enters again: step back out of it, so that it does.
        if (GameObject* close = UnengagedEnemyInside(world, here))
            return StepOutOf(world, here, *close);
        Vector3 goal;
        if (!ChooseGoal(world, soldier, goal)) return {0, 0};
        return Walk(world, here, goal);
    }

    // Turns to where the target will be when the shots arrive, walks within kFightDistance of
    // it and fires while it is within shooting range. A wall between the muzzle and the target
    // sends it round the wall.
    Vector2 Fight(World& world, PlayerSoldier& soldier, GameObject& target, bool& fire) {
        const Vector3 here = soldier.transform().position();
        const Vector3 at = target.transform().position();
        if (soldier.FirePos && WallInTheWay(world, soldier, at)) return Walk(world, here, at);
        const float distance = FlatDistance(here, at);
        if (const Vector2 away = BackOff(world, soldier, at, distance); away.x || away.y)
            return away;
        Vector3 lead = at;
        if (const auto* agent = target.GetComponent<NavMeshAgent>())
            lead += agent->velocity() * (distance / kShotSpeed);
        const Vector2 towards = Flat(lead - here);
        const Vector2 facing = Flat(soldier.transform().forward());
        // How far beside the aim point the sight line passes.
        const Vector2 offset(lead.x - here.x, lead.z - here.z);
        const float miss = std::abs(facing.x * offset.y - facing.y * offset.x);
        const bool onTarget = glm::dot(towards, facing) > 0 && miss <= kAimSlack;
        const AppConstants* k = AppConstants::Instance.get();
        // A joystick step this frame turns the soldier before its fire button is read.
        fire = k && distance <= k->PlayerShootRange;
        if (!onTarget || distance > kFightDistance) return towards;
        return {0, 0};
    }

    // A target closer than the muzzle (the grown gun reaches up to three units ahead) is behind
    // the shots' start: walk away from it until it stands well in front of the muzzle again, for
    // kBackOffSeconds at most (a target that keeps up, a wall behind).
    Vector2 BackOff(World& world, const PlayerSoldier& soldier, const Vector3& at, float distance) {
        const double now = world.time.timeD;
        const Vector3 here = soldier.transform().position();
        const float muzzle =
            soldier.FirePos ? FlatDistance(here, soldier.FirePos->transform().position()) : 0;
        if (now >= backOffUntil_ && distance < muzzle + kTooClose)
            backOffUntil_ = now + kBackOffSeconds;
        if (now >= backOffUntil_) return {0, 0};
        if (distance >= muzzle + kFarEnough) {
            backOffUntil_ = 0;
            return {0, 0};
        }
        return Walk(world, here, here + (here - at));
    }

    // Whether a wall stops the shots from the soldier's muzzle to `at`. Each gun growth moves
    // the muzzle half a unit forward, so a grown gun can poke into a wall the soldier stands
    // at, and a line that starts inside a wall does not meet it: the lines start at the body,
    // at the muzzle's height. A shot is a ball that grows with the gun: a line that only grazes
    // a wall's corner still sends it into the wall while the target fires back past that
    // corner, so the lines the shot's two sides travel count too.
    static bool WallInTheWay(World& world, const PlayerSoldier& soldier, const Vector3& at) {
        const Vector3 body = soldier.transform().position();
        const Vector3 start(body.x, soldier.FirePos->transform().position().y, body.z);
        const Vector3 aim(at.x, start.y, at.z);
        const float reach = Vec::Distance(start, aim);
        if (reach <= 1e-3f) return false;
        const Vector3 along = (aim - start) / reach;
        const auto* fps = dynamic_cast<const FPSPlayer*>(&soldier);
        const float scale = fps ? fps->bulletScale : 0;
        const Vector3 side = Vector3(-along.z, 0, along.x) * (kShotRadius * scale + kShotMargin);
        for (const Vector3& from : {start, start + side, start - side})
            if (Physics::Raycast(world, from, along, nullptr, reach, kObstacleMask)) return true;
        return false;
    }

    double backOffUntil_ = 0;
};

}  // namespace

// Called from the layer's list of types (shooter/register_shooter.cpp).
void RegisterFpsAutopilot() {
    RegisterAutopilot(
        "fps", [](World& w) { return HasFirstPersonPlayer(w); },
        [](World&) { return std::make_unique<FpsAutopilot>(); });
}

}  // namespace hs
