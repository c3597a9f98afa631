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
constexpr int kObstacleMask = 1 << 9;  // the arena's cover and boundary walls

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
        if (GameObject* close = UnengagedEnemyInside(here))
            return Flat(here - close->transform().position());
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
        if (soldier.FirePos) {
            const Vector3 muzzle = soldier.FirePos->transform().position();
            const Vector3 aim(at.x, muzzle.y, at.z);
            const float reach = Vec::Distance(muzzle, aim);
            if (reach > 1e-3f && Physics::Raycast(world, muzzle, (aim - muzzle) / reach, nullptr,
                                                  reach, kObstacleMask))
                return Walk(world, here, at);
        }
        const float distance = FlatDistance(here, at);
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
};

[[maybe_unused]] const bool kRegistered = [] {
    cli::RegisterAutopilot(
        "fps", [](World& w) { return HasFirstPersonPlayer(w); },
        [](World&) { return std::make_unique<FpsAutopilot>(); });
    return true;
}();

}  // namespace
}  // namespace hs
