#pragma once
// Joystick walking for the player character of both games (the heels-race girl and the
// shooter's soldier): each frame it moves her with her character controller in the joystick's
// direction at full walking speed, turns her that way and drives the animation float "Speed".
// As a side task it eases the orbit camera from the close start framing to the play framing
// once she has started to move. Nothing moves before the match manager reports that play has
// started, nor while `AllowMove` is clear.
#include "engine/engine.h"

namespace hs {

class Animator;
class ARPGCameraController;
class CharacterController;
class Joystick;

class CharacterMovements : public Component {
  public:
    // The most recently started instance.
    static inline Ref<CharacterMovements> Instance;

    // The animator of the character model (the first child); other components set its "Speed".
    Ref<Animator> _cont;
    Ref<Joystick> joystick;
    bool AllowMove = false;  // must be preset in the scene for play to start
    float WalkSpeed = 5;     // units per second
    float TurnSpeed = 3;     // degrees per FPMovement step

    void Start() override;
    void Update() override;
    // First-person keyboard steering, one step per call: "Vertical" walks along the
    // character's forward axis, "Horizontal" turns her by TurnSpeed.
    void FPMovement();

  private:
    bool CanSteer() const;
    void EaseCamera(float t);
    void Steer(float t);
    // True while the race is taking a heel for her: she is lifted so that the taller shoes do
    // not sink into the ground (race levels only).
    bool IsTakingHeel() const;
    void SetSpeed(float speed);

    Ref<CharacterController> __cc;
    bool isCharacterMoved = false;  // the joystick has been pushed at least once
    Ref<ARPGCameraController> FollowCam;
};

}  // namespace hs
