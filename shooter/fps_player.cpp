/*
 * Gives the first-person soldier its per-frame work, its muzzle shot, the side effects of a gun
 * growth and its victory sequence. Update fires, redraws the sight line and then lets the
 * inherited helpers drop targets and engagements. OnGunGrown only changes state: DrawSightLine and
 * FireShot read the new length and scale the next time they run. The victory is a routine that
 * runs alongside Update, and victorious_ is what keeps the two from fighting over the sight line.
 */
#include "shooter/fps_player.h"

#include "engine/animation/animator.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/image.h"
#include "race/character_movements.h"
#include "shooter/bullet_behavior.h"
#include "shooter/game_manager.h"

namespace hs {

HS_COMPONENT(FPSPlayer) {
    t.field("FirePos", &FPSPlayer::FirePos);
    t.field("HealthBar", &FPSPlayer::HealthBar);
    t.field("AimLine", &FPSPlayer::AimLine);
    t.field("TargetLine", &FPSPlayer::TargetLine);
    t.field("HealthTweener", &FPSPlayer::HealthTweener);
    t.field("ModelMaterials", &FPSPlayer::ModelMaterials);
    t.field("GunPosition", &FPSPlayer::GunPosition);
    t.field("_animMnager", &FPSPlayer::_animMnager);
    t.field("_cm", &FPSPlayer::_cm);
    // The empty setter discards any value written to this property, so the state can be read here
    // but not set; IsDead and Allies below work the same way.
    t.property<RuntimeFlag>(
        "IsInAttackMode", [](const FPSPlayer& p) { return p.AttackModeFlag(); },
        [](FPSPlayer&, const RuntimeFlag&) {});
    t.field("Health", &FPSPlayer::Health);
    t.field("firePower", &FPSPlayer::firePower);
    t.field("DamageByHit", &FPSPlayer::DamageByHit);
    t.field("TargetLineIntensity", &FPSPlayer::TargetLineIntensity);
    t.field("bulletScale", &FPSPlayer::bulletScale);
    t.field("celebrating", &FPSPlayer::celebrating);
    t.property<RuntimeFlag>(
        "IsDead", [](const FPSPlayer& p) { return p.IsDeadFlag(); },
        [](FPSPlayer&, const RuntimeFlag&) {});
    t.property<AllyListView>(
        "Allies", [](const FPSPlayer& p) { return p.AlliesView(); },
        [](FPSPlayer&, const AllyListView&) {});
    t.field("CurrentTarget", &FPSPlayer::CurrentTarget);
}

namespace {

// What one gun growth does beyond the growth itself and the faster fire.
constexpr Vector3 kViewPullBack{0, 0.2f, -0.4f};  // camera, in the soldier's local space
constexpr float kMuzzleForward = 0.5f;            // the muzzle moves this far along its axis
constexpr float kMuzzleUp = 1 / 7.5f;             // ...and this far up
constexpr float kSightLineThicker = 0.1f;
constexpr float kSightLineLonger = 1;
constexpr float kShotLarger = 0.1f;
constexpr float kWalkFaster = 2;

constexpr float kBeforeBursts = 1;       // real seconds between the victory and the bursts
constexpr float kVictoryPanelDelay = 5;  // game seconds of bursts before the victory panel

}  // namespace

void FPSPlayer::Awake() {
    Instance = this;
}

// ---------------------------------------------------------------- per frame

void FPSPlayer::Update() {
    // The fire button: one shot per frame while it is held, wherever the muzzle points.
    if (!IsDead() && world().input().GetMouseButton(1)) FireShot();
    DrawSightLine();
    ForgetTargetOutOfAttack();
    if (LeaveLostEngagement()) ClearLine(AimLine.get());
}

void FPSPlayer::DrawSightLine() {
    // Without the victorious_ test, the next Update would redraw the line that VictoryCelebrations
    // has just cleared.
    if (victorious_ || !TargetLine || !FirePos) return;
    const Transform& muzzle = FirePos->transform();
    if (TargetLine->positionCount() < 2) TargetLine->SetPositionCount(2);
    TargetLine->SetPosition(0, muzzle.position());
    // With the default length 3, a muzzle at (0, 1, 0) facing +z ends the line at (0, 1, 3); after
    // two growths it ends at (0, 1, 5).
    TargetLine->SetPosition(1, muzzle.position() + muzzle.forward() * TargetLineIntensity);
}

void FPSPlayer::ClearLine(LineRenderer* line) {
    if (!line) return;
    if (line->positionCount() < 2) line->SetPositionCount(2);
    // Putting both ends on one point leaves the line no length to show, without disabling its
    // renderer.
    line->SetPosition(0, {0, 0, 0});
    line->SetPosition(1, {0, 0, 0});
}

GameObject* FPSPlayer::FireShot() {
    if (!FirePos) return nullptr;
    const Transform& muzzle = FirePos->transform();
    GameObject* shot = LaunchShot(gameObject(), muzzle.position(), muzzle.forward());
    // The scale is set rather than multiplied: 0.1 by default, 0.3 after two growths.
    if (shot) shot->transform().SetLocalScale(Vector3(bulletScale));
    return shot;
}

// ---------------------------------------------------------------- the growing gun

void FPSPlayer::OnGunGrown() {
    if (Camera* cam = Camera::main(world())) {
        Transform& view = cam->transform();
        // The offset adds up in the camera's parent space: three growths move the view 0.6 up and
        // 1.2 back.
        view.SetLocalPosition(view.localPosition() + kViewPullBack);
    }
    if (FirePos) {
        Transform& muzzle = FirePos->transform();
        // This step follows the muzzle's pitch, while the next one, about 0.133, goes along world
        // up however the muzzle points.
        muzzle.SetPosition(muzzle.position() + muzzle.forward() * kMuzzleForward);
        muzzle.SetPosition(muzzle.position() + Vector3{0, kMuzzleUp, 0});
    }
    if (TargetLine) TargetLine->widthMultiplier += kSightLineThicker;
    TargetLineIntensity += kSightLineLonger;
    bulletScale += kShotLarger;
    if (CharacterMovements* cm = CharacterMovements::Instance.get()) cm->WalkSpeed += kWalkFaster;
}

// ---------------------------------------------------------------- victory

Vector3 FPSPlayer::CelebrationCentre() const {
    return GunPosition ? GunPosition->transform().position() : transform().position();
}

Routine FPSPlayer::VictoryCelebrations() {
    // The squad, the gun and the view stay where they are.
    victorious_ = true;
    celebrating = true;
    if (CharacterMovements* cm = CharacterMovements::Instance.get()) cm->AllowMove = false;
    ClearLine(TargetLine.get());
    if (_animMnager) {
        _animMnager->SetInteger("Celebration", world().random().Range(1, 4));  // 1 to 3
        _animMnager->SetLayerWeight(1, 1);
    }
    co_await WaitRealtime(kBeforeBursts);

    // Started but not awaited, so the bursts play during the wait for the panel instead of
    // delaying it.
    StartRoutine(CelebrateRepeat());
    co_await Wait(kVictoryPanelDelay);

    if (GameManager* gm = GameManager::Instance.get()) gm->ShowUIPanels(false);
    celebrating = false;
}

}  // namespace hs
