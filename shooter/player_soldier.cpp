/*
 * Runs a player soldier's engagement from contact to victory. Trigger callbacks sort contacts by
 * tag; an enemy's contact shares its squad out among the allies, sets CurrentTarget and calls
 * Attack, which starts the FireBullets routine. That routine, the trigger exit and the per-frame
 * steps cooperate through isInAttackMode_: clearing it does not stop the routine but makes it end
 * at its next wake-up. The FiringEngine handle tells the rest of the code whether a routine is
 * still running, so it is reset before the victory check. Recruits and pickables heal through a
 * routine of their own, and TakeHit passes hits and death on to the squad.
 */
#include "shooter/player_soldier.h"

#include "app/haptics_n_sound_manager.h"
#include "engine/animation/animator.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/image.h"
#include "race/character_movements.h"
#include "shooter/allie_soldier.h"
#include "shooter/app_constants.h"
#include "shooter/game_manager.h"
#include "shooter/model_look.h"
#include "shooter/squad.h"

namespace hs {

void Codec<RuntimeFlag>::Load(RuntimeFlag&, const Json&, LoadContext& ctx) {
    ctx.Fail("this flag is set by the game while it runs; a scene cannot set it");
}

void Codec<AllyListView>::Load(AllyListView&, const Json&, LoadContext& ctx) {
    ctx.Fail("soldiers join the squad while the game runs; a scene cannot list them");
}

Json Codec<AllyListView>::Dump(const AllyListView& v) {
    Json a = Json::array();
    // A view without a list dumps as an empty array, so null entries appear only for recruits
    // whose object is gone.
    if (!v.list) return a;
    for (const AllieSoldierInfo& info : *v.list)
        a.push_back(info.AllieObject ? Json(PathOf(info.AllieObject.get())) : Json(nullptr));
    return a;
}

namespace {

constexpr float kEnterReach = 10;      // free soldiers and pickables farther away are ignored
constexpr float kSlotRadius = 0.1f;    // formation circle of recruits made by trigger contact
constexpr float kGunGrowthEnd = 0.6f;  // the gun grows while its local scale x is below this
constexpr float kGunGrowth = 0.1f;
constexpr float kGunGrowthTime = 0.2f;
constexpr float kFasterFire = 0.02f;  // seconds between shots saved per gun growth
constexpr float kHealthStepTime = 0.1f;
constexpr float kMaxHealth = 100;
constexpr float kPickableRise = 10;  // local height a collected pickable rises to
constexpr float kPickableRiseTime = 0.3f;
constexpr float kPickableSpinTime = 0.1f;
constexpr float kPickableToGunDelay = 0.05f;
constexpr float kPickableToGunTime = 0.1f;
constexpr float kWinEffectPause = 1;
constexpr float kWinPassPause = 0.2f;

// Takes a pointer to the manager's method so that the null check on the manager sits in one place;
// without a manager the call does nothing.
void PlayHaptics(void (HapticsNSoundManager::*pattern)()) {
    if (HapticsNSoundManager* h = HapticsNSoundManager::Instance.get()) (h->*pattern)();
}

// An unset effect template is skipped, so callers can pass optional effects without testing them.
void Spawn(World& world, const Template& tpl, const Vector3& at) {
    if (tpl) world.Instantiate(tpl, at, kIdentity);
}

void SpawnChild(World& world, const Template& tpl, Transform& parent) {
    if (tpl) world.Instantiate(tpl, &parent);
}

}  // namespace

// ---------------------------------------------------------------- start

void PlayerSoldier::Start() {
    if (Transform* model = Model()) _animMnager = model->gameObject().GetComponent<Animator>();
    _cm = GetComponent<CharacterMovements>();
    allies_.clear();
    TakeModelMaterials();
    // Replaces whatever firePower held before the start. Each soldier draws its own pause, so it
    // fires roughly 7 to 10 shots a second before any gun growth.
    firePower = world().random().Range(0.1f, 0.15f);
    // Drawn once, so every hit on this soldier costs the same. With the shared draw of 6 to 9, a
    // full bar of 100 lasts 17 hits at 6 and 12 hits at 9, if nothing heals it in between.
    DamageByHit = DrawDamageByHit();
}

float PlayerSoldier::DrawDamageByHit() {
    return static_cast<float>(world().random().Range(6, 10));  // 6 to 9
}

Transform* PlayerSoldier::Model() const {
    return transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
}

void PlayerSoldier::SetAiming(bool on) {
    if (_animMnager) _animMnager->SetBool("IsAiming", on);
}

// ---------------------------------------------------------------- per-frame steps

void PlayerSoldier::ForgetTargetOutOfAttack() {
    if (!isInAttackMode_ && CurrentTarget.IsSet()) CurrentTarget = nullptr;
}

// Handles a target that vanished without a trigger exit. The fire routine is left alone: it finds
// the mode cleared and the target down when it wakes, then lowers the aim and turns the model back
// itself.
bool PlayerSoldier::LeaveLostEngagement() {
    if (CurrentTarget || !isInAttackMode_) return false;
    isInAttackMode_ = false;
    StopLooking();
    return true;
}

// ---------------------------------------------------------------- engaging

void PlayerSoldier::Attack(Collider* other, Transform*, IBlastTarget*) {
    if (!other) return;
    IBlastTarget* enemy = other->GetComponent<IBlastTarget>();
    if (!enemy) return;
    if (isDead_ || isInAttackMode_ || enemy->IsDead()) return;

    SetAiming(true);
    isInAttackMode_ = true;

    GameObject& go = other->gameObject();
    // A routine from an engagement just left may still be in its wait. With isInAttackMode_ true
    // again it would wake and go on firing for its old target beside the new routine, so it is
    // stopped first.
    StopRoutine(FiringEngine);
    FiringEngine = StartRoutine(FireBullets(&go, enemy));
    StopLooking();
    StartLooking(go);
}

// Fires until the soldier dies, the engagement is left or the target is down. The conditions are
// tested after each wait, so leaving takes effect up to firePower seconds later. The enemy is held
// as a Ref because it can be destroyed during a wait.
Routine PlayerSoldier::FireBullets([[maybe_unused]] Ref<GameObject> g, Ref<IBlastTarget> enemy) {
    // A target that has been destroyed meanwhile counts as down.
    auto targetDown = [&enemy] { return !enemy || enemy->IsDead(); };
    while (!isDead_ && isInAttackMode_ && !targetDown()) {
        // A blocked line skips the shot but not the wait, so the soldier stays engaged and tries
        // again after the same pause.
        if (FirePos && ClearShot(FirePos->transform().position(), FirePos->transform().forward())) {
            PrepareShot(*enemy);
            FireShot();
            PlayHaptics(&HapticsNSoundManager::PlayBulletFireHaptics);
        }
        co_await Wait(firePower);
    }

    OnFireEnded();
    // Only a fallen target is cleaned up here. When the target left the trigger volume instead,
    // OnTriggerExit has already done these steps, and a new engagement may be about to use them.
    if (targetDown()) {
        isInAttackMode_ = false;
        SetAiming(false);
        ResetModelTurn();
    }
    // Must come before the victory check and on every normal end: OnTriggerStay, EngageEnemy and
    // LastEnemyDown read a set handle as a routine that is still firing.
    FiringEngine.Reset();
    StartVictory();
}

void PlayerSoldier::LastEnemyDown() {
    // While a fire routine runs, its own end makes the victory check, so starting here as well
    // would launch the sequence twice.
    if (!FiringEngine && !isDead_ && !celebrating) StartVictory();
}

void PlayerSoldier::StartVictory() {
    AppConstants* k = AppConstants::Instance.get();
    if (k && k->EnemiesDied >= k->EnemyCount) StartRoutine(VictoryCelebrations());
}

// True when the first thing on the line is an enemy, an object tagged "Detection" or a foreign
// ally within range. Whatever else comes first, such as a wall or one of our own recruits, blocks
// the shot.
bool PlayerSoldier::ClearShot(Vector3 origin, Vector3 direction, bool AllowDebug) {
    RaycastHit hit;
    if (!squad::FirstOnLine(world(), origin, direction, hit) || !hit.collider) return false;
    GameObject& hitObject = hit.collider->gameObject();
    if (AllowDebug) world().log().Info(hitObject.name);

    if (hitObject.CompareTag("Partner")) {
        if (squad::IsListed(allies_, &hitObject)) return false;  // one of our own
    } else if (!hitObject.CompareTag("NPC") && !hitObject.CompareTag("Detection")) {
        return false;
    }
    const AppConstants* k = AppConstants::Instance.get();
    const float range = k ? k->PlayerShootRange : 0;
    // Range is measured between the centres of the soldier and the hit object, not from the muzzle
    // to the hit point. Without AppConstants the range is 0, which in practice holds fire.
    return glm::distance(transform().position(), hit.collider->transform().position()) <= range;
}

Transform* PlayerSoldier::LookingAtSomething() const {
    return LookingEngine && CurrentTarget ? &CurrentTarget->transform() : nullptr;
}

// ---------------------------------------------------------------- contacts

void PlayerSoldier::OnTriggerEnter(Collider& other) {
    const GameObject& go = other.gameObject();
    if (go.CompareTag("NPC")) {
        EngageEnemy(other);
    } else if (go.CompareTag("Partner")) {
        if (EngagesPartnersOnEnter()) EngagePartner(other);
    } else if (go.CompareTag("Allie")) {
        if (!RecruitsOnEnter() || isDead_) return;
        if (glm::distance(other.transform().position(), transform().position()) > kEnterReach)
            return;
        Recruit(other, kSlotRadius);
    } else if (go.CompareTag("Pickable")) {
        if (isDead_) return;
        if (glm::distance(other.transform().position(), transform().position()) > kEnterReach)
            return;
        CollectPickable(other);
    }
}

void PlayerSoldier::EngageEnemy(Collider& other) {
    // Both must hold for the contact to be ignored: a target with no routine firing at it may be
    // replaced by the newcomer.
    if (CurrentTarget && FiringEngine) return;
    // The enemy answers its own squad through the contract.
    if (IBlastTarget* en = other.GetComponent<IBlastTarget>())
        squad::ShareOut(allies_, en->GetAllies(), &other.transform(), en);
    // Set before Attack, which may still refuse, for example when the enemy is already dead. A
    // target left over from a refusal outside an engagement is dropped by ForgetTargetOutOfAttack.
    CurrentTarget = &other.gameObject();
    Attack(&other);
}

void PlayerSoldier::EngagePartner(Collider& other) {
    if (CurrentTarget && FiringEngine) return;
    AllieSoldier* s = other.GetComponent<AllieSoldier>();
    // A recruit of our own can carry the same tag, so the list decides who is foreign.
    if (!s || squad::IsListed(allies_, &other.gameObject())) return;
    squad::ShareOut(allies_, s->GetAllies(), &other.transform(), s);
    CurrentTarget = &other.gameObject();
    Attack(&other);
}

void PlayerSoldier::CollectPickable(Collider& other) {
    GameObject& pickable = other.gameObject();
    // Taken already: a second contact of the same physics step (the body's and the sensing
    // volume's) still arrives after the first one switched the collider off.
    auto* box = pickable.GetComponent<BoxCollider>();
    if (box && !box->enabled()) return;
    if (AppConstants* k = AppConstants::Instance.get())
        SpawnChild(world(), k->HealthEffectOnAllieMade, transform());
    StartRoutine(UpdateHealthBar());
    PickableAnim(&pickable);
    // The disabled collider is the mark that this pickable is taken, which the test at the top
    // relies on. Healing and flight happen even when the gun is missing or fully grown.
    if (box) box->SetEnabled(false);

    if (!GunPosition) return;
    Transform& gun = GunPosition->transform();
    // This test limits the fire rate as well as the size, since both change together. One growth
    // turns a pause of 0.12 seconds into 0.10, from about 8 shots a second to 10.
    if (gun.localScale().x >= kGunGrowthEnd) return;
    firePower -= kFasterFire;
    Tweens::Scale(gun, gun.localScale() + Vector3(kGunGrowth), kGunGrowthTime)
        .SetEase(Ease::InOutBounce);
    OnGunGrown();
}

void PlayerSoldier::Recruit(Collider& other, float radius) {
    AllieSoldier* s = other.GetComponent<AllieSoldier>();
    // These two refusals make repeated calls harmless, which matters because OnTriggerStay calls
    // this for as long as the contact lasts.
    if (!s || !s->IsSingle()) return;
    GameObject& recruit = other.gameObject();
    if (squad::IsListed(allies_, &recruit)) return;

    if (AppConstants* k = AppConstants::Instance.get())
        SpawnChild(world(), k->HealthEffectOnAllieMade, transform());
    StartRoutine(UpdateHealthBar());
    // The slot is computed before the recruit is listed, so the list passed on holds only the
    // soldiers who joined earlier.
    const Vector3 slot = CreateEnemiesAroundPoint(0, transform().position(), radius);
    s->MakeAllie(&gameObject(), slot, _animMnager.get());
    allies_.push_back(AllieSoldierInfo{&gameObject(), &recruit, s});
}

void PlayerSoldier::OnTriggerStay(Collider& other) {
    // Takes up the current target again if it is still inside the volume after the fire routine
    // ended. Attack itself refuses the dead and a running engagement.
    if (CurrentTarget == &other.gameObject() && !FiringEngine) Attack(&other);
    if (other.gameObject().CompareTag("Allie") && !isDead_) Recruit(other, kSlotRadius);
}

void PlayerSoldier::OnTriggerExit(Collider& other) {
    const GameObject& go = other.gameObject();
    if (go.CompareTag("NPC")) {
        if (isDead_ || !isInAttackMode_) return;
    } else if (go.CompareTag("Partner")) {
        if (!(CurrentTarget == &go)) return;
    } else {
        return;
    }
    // Someone other than the current target leaving must not end the engagement.
    if (!(CurrentTarget == &go)) return;
    isInAttackMode_ = false;
    SetAiming(false);
    ResetModelTurn();
    CurrentTarget = nullptr;
}

Vector3 PlayerSoldier::CreateEnemiesAroundPoint(int, Vector3 point, float radius) {
    return squad::NextSlot(transform(), allies_, point, radius);
}

void PlayerSoldier::GoodByeReceived(GameObject* g) {
    squad::Remove(allies_, g);
}

// ---------------------------------------------------------------- health, hits and death

Routine PlayerSoldier::UpdateHealthBar() {
    const AppConstants* k = AppConstants::Instance.get();
    const float points = k ? k->HealthAdditionOnAllieMade : 0;
    for (int i = 0; i < points && Health < kMaxHealth; ++i) {
        Health += 1;
        if (HealthTweener) HealthTweener->DORestart();
        if (HealthBar) HealthBar->fillAmount = Health / kMaxHealth;
        co_await Wait(kHealthStepTime);
    }
}

void PlayerSoldier::TakeHit(GameObject* Hitter) {
    if (isDead_) return;
    std::vector<Color> colors;
    // Saved before DamageEffect, which may recolour the materials, so that a deadly hit can put
    // back the look from before the flash.
    SaveColors(ModelMaterials, colors);
    DamageEffect();
    PlayHaptics(&HapticsNSoundManager::PlaySelfDamageHaptics);
    // An invincible soldier still flashes, plays the haptics and calls its squad to defend it;
    // only the health loss is skipped.
    if (!IgnoresDamage()) Health -= DamageByHit;

    // Orders may change the list (a soldier leaving its leader): work on a snapshot.
    const std::vector<AllieSoldierInfo> squadNow = allies_;
    if (Hitter)
        for (const AllieSoldierInfo& a : squadNow)
            if (a.SoldierInfo) a.SoldierInfo->DefendParent(&Hitter->transform());

    if (Health <= 0) {
        if (GameManager* gm = GameManager::Instance.get())
            if (gm->GameEndPanel) gm->GameEndPanel->SetActive(true);
        RestoreColors(ModelMaterials, colors, ModelRenderer());
        // A fresh copy rather than squadNow, because the defend orders may already have taken
        // soldiers off the list and the dying ones may do so during this loop.
        for (const AllieSoldierInfo& a : std::vector<AllieSoldierInfo>(allies_))
            if (a.SoldierInfo) a.SoldierInfo->DieWithParent();
        allies_.clear();
        if (_cm) _cm->AllowMove = false;
        // Together with the test at the top this makes the death steps run once; it also ends the
        // fire routine at its next check.
        isDead_ = true;
        if (_animMnager) _animMnager->SetTrigger("IsDead");
        PlayHaptics(&HapticsNSoundManager::PlaySelfDamageHaptics);
    }
    if (HealthBar) HealthBar->fillAmount = Health / kMaxHealth;
}

// ---------------------------------------------------------------- pickables

void PlayerSoldier::PickableAnim(GameObject* pickableObj) {
    if (!pickableObj) return;
    Ref<GameObject> p = pickableObj;
    Ref<PlayerSoldier> self = this;
    // The spin lives in the callbacks' shared state until the pickable is put away.
    auto spin = std::make_shared<Tween>();

    Tweens::LocalMoveY(p->transform(), kPickableRise, kPickableRiseTime)
        .SetEase(Ease::InOutSine)
        .OnStart([p, spin] {
            if (!p) return;
            if (AppConstants* k = AppConstants::Instance.get())
                Spawn(p->world(), k->AllieMadeEffect, p->transform().position());
            *spin = Tweens::Rotate(p->transform(), {360, 0, 0}, kPickableSpinTime,
                                   RotateMode::WorldAxisAdd)
                        .SetEase(Ease::Linear)
                        .SetLoops(-1, LoopType::Incremental);
        })
        .OnComplete([p, self, spin] {
            // Paused first so that the endless spin does not fight the turn towards the gun's
            // angles.
            if (spin->valid()) spin->Pause();
            if (!p || !self || !self->GunPosition) return;
            const Transform& gun = self->GunPosition->transform();
            Tweens::Rotate(p->transform(), gun.eulerAngles(), kPickableToGunTime)
                .SetEase(Ease::InOutSine)
                .SetDelay(kPickableToGunDelay);
            Tweens::LocalMove(p->transform(), gun.position(), kPickableToGunTime)
                .SetEase(Ease::InOutCirc)
                .SetDelay(kPickableToGunDelay)
                .OnComplete([p, self, spin] {
                    if (spin->valid()) spin->Kill();
                    if (!p) return;
                    p->SetActive(false);
                    if (!self) return;
                    if (AppConstants* k = AppConstants::Instance.get())
                        SpawnChild(self->world(), k->PickableEffect, self->transform());
                });
        });
}

// ---------------------------------------------------------------- victory

Vector3 PlayerSoldier::CelebrationCentre() const {
    return transform().position();
}

Routine PlayerSoldier::CelebrateRepeat() {
    // The flag is tested between passes only, so clearing it lets the current pass finish. With
    // three effects a pass takes 3 × 1 + 0.2 = 3.2 seconds.
    while (celebrating) {
        // Looked up again after every wait: nothing here outlives the scene.
        for (size_t i = 0;; ++i) {
            const AppConstants* k = AppConstants::Instance.get();
            if (!k || i >= k->RepeatingWinEffect.size()) break;
            Random& random = world().random();
            const float x = static_cast<float>(random.Range(-5, 5));  // -5 to 4
            const float y = static_cast<float>(random.Range(1, 3));   // 1 or 2
            const float z = static_cast<float>(random.Range(-5, 5));
            Spawn(world(), k->RepeatingWinEffect[i], CelebrationCentre() + Vector3{x, y, z});
            co_await WaitRealtime(kWinEffectPause);
        }
        // Needed for more than rhythm: with no effects or no AppConstants the inner loop ends
        // without waiting, and without this pause the outer loop would never yield.
        co_await WaitRealtime(kWinPassPause);
    }
}

}  // namespace hs
