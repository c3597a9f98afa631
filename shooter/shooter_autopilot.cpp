// The squad shooter's bot for `heelsquad sim --autopilot` on the third-person arenas, the level
// designers' proof that an arena can be won: it presses start, gathers a squad from the free
// soldiers nearest to it, collects the pickables the fallen enemies leave, and leads its squad
// against the enemies one at a time, circling each target while the soldier and its squad fire,
// so that the target keeps moving and its shots go wide. It walks the navigation mesh's paths,
// so cover walls do not stop it. After the match it presses the end panel's button
// (squad_autopilot.h).
#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "shooter/player.h"
#include "shooter/squad_autopilot.h"

namespace hs {
namespace {

// The distance it keeps from its target while circling it: inside its own shooting range and
// close enough for the squad, far enough that it does not stand in the target's way.
constexpr float kCircleRadius = 5.5f;
constexpr int kObstacleMask = 1 << 9;  // the arenas' cover and boundary walls

bool HasThirdPersonPlayer(const World& world) {
    for (const auto& go : world.objects())
        if (go && !go->isMarkedForDestroy() && go->GetComponent<Player>()) return true;
    return false;
}

class ShooterAutopilot : public SquadAutopilot {
  protected:
    PlayerSoldier* Soldier() const override { return Player::Instance.get(); }

    void Play(World& world, PlayerSoldier& soldier) override {
        world.input().SetJoystick(Steer(world, soldier));
    }

  private:
    Vector2 Steer(World& world, PlayerSoldier& soldier) {
        const Vector3 here = soldier.transform().position();
        Gather(world);

        // Engaged: circle the target.
        GameObject* target = soldier.IsInAttackMode() ? soldier.CurrentTarget.get() : nullptr;
        if (target) return Circle(world, here, target->transform().position());
        // An enemy that came into the sensing volume while another was engaged is not engaged
        // until it enters again: step back out of it, so that it does.
        if (GameObject* close = UnengagedEnemyInside(world, here))
            return StepOutOf(world, here, *close);
        Vector3 goal;
        if (!ChooseGoal(world, soldier, goal)) return {0, 0};
        return Walk(world, here, goal);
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

    float circleSign_ = 1;
};

}  // namespace

// Called from the layer's list of types (shooter/register_shooter.cpp).
void RegisterShooterAutopilot() {
    RegisterAutopilot(
        "shooter", [](World& w) { return HasThirdPersonPlayer(w); },
        [](World&) { return std::make_unique<ShooterAutopilot>(); });
}

}  // namespace hs
