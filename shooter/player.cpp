/*
 * Gives the third-person soldier its aiming, its turning towards a target, its hit flash and its
 * victory sequence. Update handles the health bar, lost targets and the model's resting turn, and
 * LateUpdate then draws the aim line. Longer actions are routines whose handles double as state:
 * FiringEngine decides whether the model may stay turned to the enemy, and BlinkingEngine blocks
 * overlapping flashes. VictoryCelebrations runs in strict sequence, and the celebrating flag it
 * sets keeps the camera flight going until the panel has been requested.
 */
#include "shooter/player.h"

#include "engine/animation/animator.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/image.h"
#include "race/character_movements.h"
#include "race/support/bound_limits.h"
#include "shooter/app_constants.h"
#include "shooter/bullet_behavior.h"
#include "shooter/cameras/arpg_camera_controller.h"
#include "shooter/game_manager.h"
#include "shooter/model_look.h"
#include "shooter/squad.h"

namespace hs {

HS_COMPONENT(Player) {
    t.field("FirePos", &Player::FirePos);
    t.field("HealthBar", &Player::HealthBar);
    t.field("AimLine", &Player::AimLine);
    t.field("HealthTweener", &Player::HealthTweener);
    t.field("ModelMaterials", &Player::ModelMaterials);
    t.field("GunPosition", &Player::GunPosition);
    t.field("BoundLineRendered", &Player::BoundLineRendered);
    t.field("BoundLimitIndicator", &Player::BoundLimitIndicator);
    t.field("firing", &Player::firing);
    t.field("_animMnager", &Player::_animMnager);
    t.field("_cm", &Player::_cm);
    // The empty setter ignores written values, so this property only reports the running state;
    // IsDead and Allies below do the same.
    t.property<RuntimeFlag>(
        "IsInAttackMode", [](const Player& p) { return p.AttackModeFlag(); },
        [](Player&, const RuntimeFlag&) {});
    t.field("Health", &Player::Health);
    t.field("smr", &Player::smr);
    t.field("firePower", &Player::firePower);
    t.field("DamageByHit", &Player::DamageByHit);
    t.field("celebrating", &Player::celebrating);
    t.field("invincible", &Player::invincible);
    t.property<RuntimeFlag>(
        "IsDead", [](const Player& p) { return p.IsDeadFlag(); },
        [](Player&, const RuntimeFlag&) {});
    t.property<AllyListView>(
        "Allies", [](const Player& p) { return p.AlliesView(); },
        [](Player&, const AllyListView&) {});
    t.field("CurrentTarget", &Player::CurrentTarget);
}

namespace {

constexpr float kAimReach = 15.5f;          // length of the aim ray and of an unblocked aim line
constexpr Color kHitFlash{255, 0, 0, 1};    // far above white: the model glows red
constexpr float kMuzzleLift = 1;            // shots leave this far above the muzzle
constexpr float kLookStep = 0.001f;         // the look routine turns the model about every frame
constexpr float kAllyFarewellPause = 0.1f;  // real seconds between two allies leaving
constexpr float kVictoryDistance = 20;      // the camera pulls in to this distance
constexpr float kPullInStep = 1;
constexpr float kPullInPause = 0.01f;
constexpr float kBeforeFlight = 1;
constexpr float kVictoryPanelDelay = 10;  // game seconds of celebration before the panel
constexpr float kFlightStep = 0.5f;       // degrees of camera flight per step
constexpr float kFlightPause = 0.01f;

ARPGCameraController* MainOrbitCamera(World& world) {
    Camera* cam = Camera::main(world);
    return cam ? cam->GetComponent<ARPGCameraController>() : nullptr;
}

}  // namespace

void Player::Awake() {
    Instance = this;
}

void Player::TakeModelMaterials() {
    // The renderer has to be found first, since the list is built from it; with no renderer the
    // list ends up empty.
    smr = GetComponentInChildren<SkinnedMeshRenderer>();
    ModelMaterials = ModelMaterialsOf(smr.get());
}

float Player::DrawDamageByHit() {
    const GameManager* gm = GameManager::Instance.get();
    // In FPS mode the fixed value 1 replaces the inherited draw; with no game manager the
    // inherited draw is used.
    if (gm && gm->GameMode == GameModes::FPS) return 1;
    return PlayerSoldier::DrawDamageByHit();
}

// ---------------------------------------------------------------- per frame

void Player::Update() {
    if (VictoryShortcut && world().input().GetMouseButton(1)) StartRoutine(VictoryCelebrations());

    // The bar's parent is turned towards the camera, not the bar itself, so a bar without a parent
    // keeps its rotation.
    if (HealthBar)
        if (Transform* holder = HealthBar->transform().parent())
            if (Camera* cam = Camera::main(world())) holder->LookAt(cam->transform());

    ForgetTargetOutOfAttack();
    LeaveLostEngagement();
    // The reset must wait until firing has ended, because LookAtEnemy and PrepareShot turn the
    // same model towards the enemy meanwhile.
    if (!FiringEngine) ResetModelTurn();
}

void Player::LateUpdate() {
    if (!FirePos) return;
    const Transform& muzzle = FirePos->transform();
    DrawAim(muzzle.position(), muzzle.forward() * kAimReach, AimDiagnostics);
}

// The origin and direction steer only the ray; the line itself starts at the muzzle. A hit 6 units
// away ends the line at the hit point, and a miss ends it 15.5 units ahead of the muzzle.
void Player::DrawAim(Vector3 origin, Vector3 direction, bool AllowDebug) {
    if (!AimLine || !FirePos) return;
    const Transform& muzzle = FirePos->transform();
    if (AimLine->positionCount() < 2) AimLine->SetPositionCount(2);
    AimLine->SetPosition(0, muzzle.position());

    RaycastHit hit;
    if (Physics::Raycast(world(), origin, direction, &hit, kAimReach)) {
        if (AllowDebug && hit.collider) world().log().Info(hit.collider->gameObject().name);
        AimLine->SetPosition(1, hit.point);
    } else {
        AimLine->SetPosition(1, muzzle.position() + muzzle.forward() * kAimReach);
    }
}

// ---------------------------------------------------------------- engaging

void Player::StartLooking(GameObject& target) {
    LookingEngine = StartRoutine(LookAtEnemy(&target));
}

// The target is held as a Ref because the routine sleeps between turns; the loop tests it again
// after each wait and ends once it is gone.
Routine Player::LookAtEnemy(Ref<GameObject> go) {
    if (AimLine) {
        AimLine->startColor = Colors::green;
        AimLine->endColor = Colors::green;
    }
    // FiringEngine must already be set when this is first tested, or the routine ends without
    // turning the model at all.
    while (isInAttackMode_ && !IsDead() && go && FiringEngine) {
        if (Transform* model = Model()) squad::FaceYawOnly(*model, go->transform());
        co_await Wait(kLookStep);
    }
    LookingEngine.Reset();
}

// Turns the model once more just before a shot, by yaw only, so a higher or lower target does not
// tilt it. Without a model or a scene object the turn is skipped, but firing is still set.
void Player::PrepareShot(IBlastTarget& enemy) {
    firing = true;
    Transform* model = Model();
    GameObject* target = enemy.GetSelfSceneObject();
    if (model && target) squad::FaceYawOnly(*model, target->transform());
}

GameObject* Player::FireShot() {
    const AppConstants* k = AppConstants::Instance.get();
    // No shot leaves until the AppConstants instance exists, even though no value is read from it
    // here.
    if (!FirePos || !k) return nullptr;
    const Transform& muzzle = FirePos->transform();
    // The lift is along world up and the direction stays the muzzle's, so the shot starts on a
    // path parallel to the muzzle's axis, one unit above it.
    return LaunchShot(gameObject(), muzzle.position() + Vector3{0, kMuzzleLift, 0},
                      muzzle.forward());
}

void Player::ResetModelTurn() {
    if (Transform* model = Model()) model->SetRotation(transform().rotation());
}

// ---------------------------------------------------------------- contacts and hits

void Player::OnCollisionEnter(const Collision& collision) {
    if (collision.collider && collision.collider->gameObject().CompareTag("Allie"))
        Recruit(*collision.collider, 0.5f);
}

void Player::DamageEffect() {
    // A hit during a running flash starts no second one, which would save the red as the model's
    // own colours. FlashModel receives this handle by reference and resets it when it is done.
    if (!BlinkingEngine)
        BlinkingEngine =
            StartRoutine(FlashModel(ModelMaterials, smr, kHitFlash, BlinkingEngine, flashColors_));
}

SkinnedMeshRenderer* Player::ModelRenderer() const {
    return smr.get();
}

// ---------------------------------------------------------------- victory

Vector3 Player::CelebrationCentre() const {
    if (HealthBar)
        if (const Transform* holder = HealthBar->transform().parent()) return holder->position();
    return transform().position();
}

Routine Player::VictoryCelebrations() {
    ARPGCameraController* found = MainOrbitCamera(world());
    // Held as a Ref because the controller is used again after several waits, by which time it may
    // be gone.
    Ref<ARPGCameraController> cam = found;
    if (BoundLimitIndicator) BoundLimitIndicator->SetEnabled(false);
    // Collapses at most the first three points onto one spot; the count test keeps a shorter line
    // from being written past its end.
    if (BoundLineRendered)
        for (int i = 0; i < 3 && i < BoundLineRendered->positionCount(); ++i)
            BoundLineRendered->SetPosition(i, {0, 0, 0});

    if (_animMnager) {
        _animMnager->SetFloat("Speed", 0);
        _animMnager->SetBool("IsAiming", false);
    }
    // Must be true before CameraVictoryRotation starts, since that loop tests it first and would
    // end at once.
    celebrating = true;
    if (CharacterMovements* cm = CharacterMovements::Instance.get()) cm->AllowMove = false;
    if (GunPosition) GunPosition->SetActive(false);
    if (_animMnager) {
        _animMnager->SetInteger("Celebration", world().random().Range(1, 4));  // 1 to 3
        _animMnager->SetLayerWeight(1, 1);
    }

    // The squad leaves one by one; their entries stay listed.
    std::vector<Ref<GameObject>> squadNow;
    // The objects are copied out because the loop below suspends after each ally, and the squad
    // list could change during those waits.
    for (const AllieSoldierInfo& a : Allies()) squadNow.push_back(a.AllieObject);
    for (const Ref<GameObject>& ally : squadNow) {
        // An ally may have been destroyed during an earlier pause; it is skipped without a pause
        // of its own.
        if (!ally) continue;
        if (const AppConstants* k = AppConstants::Instance.get())
            if (k->AllieMadeEffect)
                world().Instantiate(k->AllieMadeEffect, ally->transform().position(), kIdentity);
        // Comes after the effect, which is placed at the ally's position.
        world().Destroy(ally.get());
        co_await WaitRealtime(kAllyFarewellPause);
    }

    // Whole steps can overshoot the limit: 22.5 goes to 21.5, 20.5 and then 19.5, while a camera
    // already at 20 or nearer does not move.
    while (cam && cam->startingDistance > kVictoryDistance) {
        cam->startingDistance -= kPullInStep;
        co_await WaitRealtime(kPullInPause);
    }
    co_await WaitRealtime(kBeforeFlight);

    // The orbit controller is switched off before the flight so that the two do not both place the
    // camera.
    if (cam) cam->SetEnabled(false);
    StartRoutine(CameraVictoryRotation());
    StartRoutine(CelebrateRepeat());
    co_await Wait(kVictoryPanelDelay);

    if (GameManager* gm = GameManager::Instance.get()) gm->ShowUIPanels(false);
    // Cleared only after the panel is requested; this is what ends the loop in
    // CameraVictoryRotation.
    celebrating = false;
}

// Circles the main camera around the soldier at half a degree per step, so a full turn takes 720
// steps and at least 7.2 real seconds. The pauses use real time, so the flight goes on even if
// game time is slowed or stopped. The camera is looked up at each step, and a step without one is
// simply skipped.
Routine Player::CameraVictoryRotation() {
    while (celebrating) {
        if (Camera* cam = Camera::main(world()))
            cam->transform().RotateAround(transform().position(), vec3::up, kFlightStep);
        co_await WaitRealtime(kFlightPause);
    }
}

}  // namespace hs
