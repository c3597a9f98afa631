#pragma once
// The first-person player soldier, seen through its own eyes: the main camera sits on its head.
// It engages, fires, recruits, heals, takes hits and dies like the third-person soldier
// (player_soldier.h), with these differences of its own:
//   - a sight line (TargetLine) drawn straight ahead of the muzzle every frame;
//   - the fire button: while the secondary mouse button is held, one shot leaves the muzzle
//     every frame, wherever it points (no line-of-fire or range test);
//   - shots leave at the muzzle itself, scaled by bulletScale; the model is never turned;
//   - each collected pickable grows the gun (until its local scale x reaches 0.6), and every
//     growth pulls the view back and up, moves the muzzle forward and up, lengthens and thickens
//     the sight line, makes shots larger and faster and the soldier 2 units per second faster;
//   - free soldiers join only while they stay inside its trigger volume; foreign allied
//     soldiers are engaged only by the enemies' own rules;
//   - a hit never flashes the model, and every hit costs 6 to 9 health;
//   - the victory keeps the squad, the gun and the camera in place: bursts around the gun for
//     5 s, then the victory panel.
#include "engine/engine.h"
#include "shooter/player_soldier.h"

namespace hs {

class LineRenderer;

class FPSPlayer : public PlayerSoldier {
  public:
    static inline Ref<FPSPlayer> Instance;  // set on creation

    Ref<LineRenderer> TargetLine;   // the sight line, from the muzzle straight ahead
    float TargetLineIntensity = 3;  // length of the sight line; +1 per gun growth
    float bulletScale = 0.1f;       // uniform scale of every shot; +0.1 per gun growth

    void Awake() override;
    void Update() override;

    // The allied soldiers fire with their leader while its fire routine runs.
    bool IsFiring() const override { return bool(FiringEngine); }

  protected:
    // A shot from the muzzle itself along its forward axis, at the current shot scale: the
    // fire routine's shots and the fire button's alike.
    GameObject* FireShot() override;
    void OnGunGrown() override;
    Routine VictoryCelebrations() override;
    Vector3 CelebrationCentre() const override;

  private:
    void DrawSightLine();
    static void ClearLine(LineRenderer* line);

    bool victorious_ = false;  // the victory has begun: the sight line stays hidden
};

}  // namespace hs
