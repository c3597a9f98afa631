#pragma once
// What the squad shooter's two bots for `heelsquad sim --autopilot` share (the third-person one,
// shooter_autopilot.cpp, and the first-person one, fps_autopilot.cpp): pressing start, reading
// the arena (live enemies, free soldiers that can join, armed pickables), choosing the enemy to
// fight next and when to gather a squad or heal first, walking the navigation mesh's paths, and
// what a player does once a match is over: on the victory panel it presses "Other mode" and on
// the defeat panel "Restart", a moment after the panel appears, so that a long run plays the
// arenas of the build one after the other.
#include <vector>

#include "app/autopilot.h"
#include "engine/engine.h"

namespace hs {

class AllieSoldier;
class GameManager;
class PlayerSoldier;

class SquadAutopilot : public Autopilot {
  public:
    void Frame(World& world) final;

    // Distance on the ground plane; the direction of `v` on it as a joystick direction.
    static float FlatDistance(const Vector3& a, const Vector3& b);
    static Vector2 Flat(const Vector3& v);

  protected:
    // The soldier this bot plays (none while the scene has none).
    virtual PlayerSoldier* Soldier() const = 0;
    // One frame of the match, while the soldier lives and has not won: sets the input.
    virtual void Play(World& world, PlayerSoldier& soldier) = 0;
    // Called once when the match is over (victory sequence, death or a panel): let go of
    // whatever input the bot holds beyond the joystick.
    virtual void ReleaseInput(World& /*world*/) {}

    // Reads the live enemies, the free soldiers that can be recruited and the armed pickables.
    void Gather(World& world);
    // The goal to walk to for the gathering and the fight: a free soldier or pickable, or (when
    // none is worth it) the position to meet `prey` at. Answers false when there is nothing to
    // do. Keeps `prey_` up to date.
    bool ChooseGoal(World& world, PlayerSoldier& soldier, Vector3& goal);
    // An enemy that came into the sensing volume while another one was engaged (it is engaged
    // only when it enters again), or none. Once it answers an enemy, it keeps answering it until
    // that enemy is well outside the volume, so that walking back in crosses the volume's edge.
    GameObject* UnengagedEnemyInside(World& world, const Vector3& here);
    // The joystick direction away from `enemy`, round the walls on the navigation mesh.
    Vector2 StepOutOf(World& world, const Vector3& here, GameObject& enemy);

    GameObject* Nearest(const Vector3& here, const std::vector<GameObject*>& among,
                        float reach) const;
    // Follows the navigation mesh's path towards `to`: the joystick direction.
    Vector2 Walk(World& world, const Vector3& here, const Vector3& to);

    std::vector<GameObject*> enemies_, recruits_, pickables_;
    Ref<GameObject> prey_;

  private:
    static void PressStart(World& world, GameManager& match);
    // On a panel: waits a moment of real time, then presses the panel's button once.
    void AfterMatch(World& world, GameManager& match);

    GameObject* NearestSafe(const Vector3& here, const std::vector<GameObject*>& among,
                            float reach) const;
    bool NearAnEnemy(const Vector3& at) const;
    void WatchProgress(World& world, const Vector3& here, GameObject& goal);
    bool GivenUp(const GameObject& go) const;
    GameObject* ChoosePrey(const Vector3& here) const;

    Ref<GameObject> steppingOutOf_;  // the enemy it steps out of the sensing volume of
    double stepOutUntil_ = 0;        // when it gives that up (a wall in the way)
    int stepOutGivenUp_ = 0;         // instance id of the enemy it last gave up stepping out of
    double stepOutAgainAt_ = 0;      // ...and when it may step out of that one again
    bool released_ = false;          // the match is over and the input was let go
    double panelSeenAt_ = -1;        // real time the end panel was first seen
    bool panelButtonPressed_ = false;
    int watchedGoal_ = 0;  // instance id of the goal whose progress is watched
    float closest_ = 0;    // the nearest it has come to that goal
    double progressAt_ = 0;
    std::vector<int> givenUp_;
    double replanAt_ = 0;
    Vector3 planned_{0, 0, 0};
    std::vector<Vector3> corners_;
    std::vector<GameObject*> found_;
    std::vector<AllieSoldier*> soldiers_;
};

}  // namespace hs
