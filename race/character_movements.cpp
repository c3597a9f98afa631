#include "race/character_movements.h"

#include "engine/animation/animator.h"
#include "engine/physics/character_controller.h"
#include "engine/render/camera.h"
#include "engine/ui/joystick.h"
#include "race/game_manager.h"
#include "shooter/app_constants.h"
#include "shooter/cameras/arpg_camera_controller.h"
#include "shooter/game_manager.h"

namespace hs {

namespace {
// The heel lift climbs this many times faster than she walks.
constexpr float kHeelLiftFactor = 3;
// A heel lifts her in the frame it is taken and in the next one (its flag is cleared by a
// delayed call that comes one frame later at any frame rate). Each of those frames lifts her
// by a sixtieth of a second's climb, the pace the lift was made for, whatever the frame time:
// otherwise a phone dropping to 15 frames a second would float her four times as high, off
// the pickups and the gate triggers.
constexpr float kHeelLiftFrameTime = 1.0f / 60.0f;
}  // namespace

void CharacterMovements::Start() {
    Instance = this;
    __cc = GetComponent<CharacterController>();
    Transform* model = transform().GetChild(0);
    _cont = model ? model->gameObject().GetComponent<Animator>() : nullptr;
    Camera* cam = Camera::main(world());
    FollowCam = cam ? cam->GetComponent<ARPGCameraController>() : nullptr;
}

void CharacterMovements::Update() {
    if (!CanSteer()) return;
    const float t = time().deltaTime;
    if (GameManager::Instance->GameMode != GameModes::FPS) EaseCamera(t);
    Steer(t);
}

bool CharacterMovements::CanSteer() const {
    return AllowMove && GameManager::Instance && GameManager::Instance->gameStarted;
}

// Each frame closes the fraction t of the gap to the framing that applies: the close start
// framing until she first moves, the play framing from then on.
void CharacterMovements::EaseCamera(float t) {
    AppConstants* k = AppConstants::Instance.get();
    if (!FollowCam || !k) return;
    FollowCam->startingDistance = Mathf::Lerp(
        FollowCam->startingDistance, isCharacterMoved ? k->DistanceMax : k->DistanceMin, t);
    FollowCam->camXAngle =
        Mathf::Lerp(FollowCam->camXAngle, isCharacterMoved ? k->xAngleMin : k->xAngleMax, t);
}

// Full walking speed whatever the deflection: the joystick gives only the direction.
void CharacterMovements::Steer(float t) {
    const Vector2 d = joystick ? joystick->Direction() : Vector2(0, 0);
    if (!(d.x * d.x + d.y * d.y > 0)) {
        SetSpeed(0);
        return;
    }
    isCharacterMoved = true;
    const Vector3 m = Vec::Normalized(Vector3(d.x, 0, d.y));
    if (IsTakingHeel() && __cc)
        __cc->Move(Vector3(0, kHeelLiftFactor * WalkSpeed * kHeelLiftFrameTime, 0));
    transform().SetRotation(Quat::LookRotation(m));
    SetSpeed(1);
    if (__cc) __cc->Move(m * WalkSpeed * t);
}

bool CharacterMovements::IsTakingHeel() const {
    // Only race levels carry the level state holder; the shooter's soldier is never lifted.
    Game_Manager* race = Game_Manager::instance.get();
    return race && race->ShoesPickedUp;
}

void CharacterMovements::FPMovement() {
    Input& in = world().input();
    const float h = in.GetAxis("Horizontal");
    const float v = in.GetAxis("Vertical");
    const float t = time().deltaTime;
    Vector3 step = transform().forward() * v * WalkSpeed * t;
    step.y = 0;
    if (__cc) __cc->Move(step);
    // Only the sign of h matters: it picks the direction of the turn step.
    if (h != 0) transform().Rotate(transform().up() * (h > 0 ? 1.0f : -1.0f), TurnSpeed);
    SetSpeed(v);
}

void CharacterMovements::SetSpeed(float speed) {
    if (_cont) _cont->SetFloat("Speed", speed);
}

HS_COMPONENT(CharacterMovements) {
    t.field("joystick", &CharacterMovements::joystick);
    t.field("AllowMove", &CharacterMovements::AllowMove);
    t.field("WalkSpeed", &CharacterMovements::WalkSpeed);
    t.field("TurnSpeed", &CharacterMovements::TurnSpeed);
    t.op("FPMovement", &CharacterMovements::FPMovement);
}

}  // namespace hs
