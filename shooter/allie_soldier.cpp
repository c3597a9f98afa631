/*
 * Runs a soldier that joins a leader's squad, follows it, mirrors its animation and shoots while
 * the leader shoots. MakeAllie sets the leader link that the rest depends on; after that Update
 * steers, turns and animates the soldier every frame, while the FireBullets routine, started once
 * in Start, does the shooting. Both read two pairs of target slots: one filled by the leader's
 * orders, one by the soldier's own contacts and hits, and the leader's pair comes first. Dead ends
 * the firing routine and stops the following, and each way of dying sets it before the object is
 * destroyed after a delay.
 */
#include "shooter/allie_soldier.h"

#include <string_view>

#include "app/haptics_n_sound_manager.h"
#include "engine/animation/animator.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/tween/tween_animation.h"
#include "shooter/app_constants.h"
#include "shooter/bullet_behavior.h"
#include "shooter/enemy.h"
#include "shooter/model_look.h"
#include "shooter/player.h"

namespace hs {

HS_COMPONENT(AllieSoldier) {
    t.field("FirePos", &AllieSoldier::FirePos);
    t.field("smr", &AllieSoldier::smr);
    t.field("Parent", &AllieSoldier::Parent);
    t.field("ParentInstinct", &AllieSoldier::ParentInstinct);
    t.field("_parentAnims", &AllieSoldier::_parentAnims);
    t.field("Dead", &AllieSoldier::Dead);
    t.field("UnderAttack", &AllieSoldier::UnderAttack);
    t.field("Health", &AllieSoldier::Health);
    t.field("InAttackMode", &AllieSoldier::InAttackMode);
    t.field("ModelMaterials", &AllieSoldier::ModelMaterials);
    t.field("ParentEnemyInstinct", &AllieSoldier::ParentEnemyInstinct);
    t.field("SelfEnemyInstinct", &AllieSoldier::SelfEnemyInstinct);
    t.field("ParentsAssignedTarget", &AllieSoldier::ParentsAssignedTarget);
    t.field("SelfAssignedEnemy", &AllieSoldier::SelfAssignedEnemy);
    t.field("firePower", &AllieSoldier::firePower);
    t.field("DamageByHit", &AllieSoldier::DamageByHit);
    t.field("_animsController", &AllieSoldier::_animsController);
    t.field("_nma", &AllieSoldier::_nma);
    t.op("CopyParentActions", &AllieSoldier::CopyParentActions);
    t.op("DieWithParent", &AllieSoldier::DieWithParent);
    t.op("EndThreat", &AllieSoldier::EndThreat);
    t.op("SacrificeHealthForParent", &AllieSoldier::SacrificeHealthForParent);
}

namespace {

constexpr float kFreeTagDelay = 1;      // a soldier becomes recruitable this long after start
constexpr float kFollowSpeed = 30;      // agent speed while following the leader
constexpr float kIdleCheck = 0.1f;      // the fire routine's pause while nothing is engaged
constexpr float kKilledLinger = 3;      // a soldier killed by hits vanishes after this
constexpr float kFallenLinger = 1;      // a soldier that fell with its leader vanishes after this
constexpr float kRecruitHeight = 0.2f;  // a recruit is set down at this height
constexpr float kMadeEffectHeight = 2;
constexpr float kDeathEffectHeight = 1;
// Raw channel values far above white, so the model glows for its one frame.
constexpr Color kFlashUnderEnemy{255, 187, 147, 0.3f};
constexpr Color kFlashUnderPlayer{255, 0, 0, 0.3f};

// A free soldier carries "Allie", which is not in this set, so touching one never starts a fight.
bool IsCombatantTag(std::string_view tag) {
    return tag == "Player" || tag == "NPC" || tag == "Partner";
}

bool Contains(std::string_view name, std::string_view part) {
    return name.find(part) != std::string_view::npos;
}

// Taking the pattern as a member pointer keeps the null check in one place: without a manager the
// call does nothing.
void PlayIfPresent(void (HapticsNSoundManager::*pattern)()) {
    if (HapticsNSoundManager* h = HapticsNSoundManager::Instance.get()) (h->*pattern)();
}

}  // namespace

// ---------------------------------------------------------------- derived values

bool AllieSoldier::HoldsEnemy() const {
    // IsSet asks whether a slot was filled, not whether its target still exists. A destroyed enemy
    // therefore stays held until FireBullets releases it.
    return ParentEnemyInstinct.IsSet() || SelfEnemyInstinct.IsSet();
}

IBlastTarget* AllieSoldier::enemy() const {
    // The choice rests on IsSet, so a leader-assigned enemy that has been destroyed yields null
    // here and does not fall through to the soldier's own enemy. That one gets its turn once the
    // leader's slot is released.
    return ParentEnemyInstinct.IsSet() ? ParentEnemyInstinct.get() : SelfEnemyInstinct.get();
}

// Same priority as enemy(), but for the scene object. The object and its IBlastTarget sit in
// separate slots, so code that fills or empties one must do the same with the other.
const Ref<GameObject>& AllieSoldier::AttackTarget() const {
    return ParentsAssignedTarget.IsSet() ? ParentsAssignedTarget : SelfAssignedEnemy;
}

bool AllieSoldier::EnemyDown() const {
    IBlastTarget* e = enemy();
    return !e || e->IsDead();  // a destroyed enemy counts as dead
}

bool AllieSoldier::IsSingle() const {
    return !Parent;
}

bool AllieSoldier::IsInAttackMode() const {
    // A fighting leader is enough to put the soldier in attack mode, even when its own flag is
    // off. FireBullets still needs a held enemy before it shoots.
    IBlastTarget* leader = Parent ? ParentInstinct.get() : nullptr;
    return (leader && leader->IsInAttackMode()) || InAttackMode;
}

GameObject* AllieSoldier::GetAttackTarget() const {
    IBlastTarget* e = enemy();
    return e ? e->GetSelfSceneObject() : nullptr;
}

std::vector<AllieSoldierInfo>& AllieSoldier::GetAllies() {
    // The caller gets the leader's own list by reference, so changes to it change the squad.
    // Without a leader it gets a scratch list, emptied on each call so that nothing left by an
    // earlier caller shows up.
    if (IBlastTarget* leader = ParentInstinct.get()) return leader->GetAllies();
    noSquad_.clear();
    return noSquad_;
}

void AllieSoldier::GoodByeReceived(GameObject*) {
    // No soldier ever follows an allied soldier, so nothing can be removed here.
    world().log().Error("AllieSoldier on " + gameObject().name +
                        ": GoodByeReceived is not supported, an allied soldier leads nobody");
}

// ---------------------------------------------------------------- life

void AllieSoldier::FindOwnParts() {
    // Fills only empty references, so parts assigned in the scene win and repeated calls are
    // harmless. MakeAllie and the damage methods call it too, and so do not depend on Start having
    // run.
    if (!_animsController) {
        Animator* a = GetComponent<Animator>();
        _animsController = a ? a : GetComponentInChildren<Animator>();
    }
    if (!_nma) _nma = GetComponent<NavMeshAgent>();
    if (!smr) smr = GetComponentInChildren<SkinnedMeshRenderer>();
}

void AllieSoldier::SpawnEffect(const Template& effect, Vector3 at, Transform* parent) {
    // A template without a document is skipped, so recruiting and dying work without the effect.
    if (effect.doc) world().Instantiate(effect, at, kIdentity, parent);
}

void AllieSoldier::Start() {
    StartRoutine(BreathingSpace());
    FindOwnParts();
    StartRoutine(FireBullets());
    // Seconds between shots, drawn per soldier: 0.1 gives about ten shots a second, 0.2 about
    // five. The varied pace keeps a squad from firing in lockstep. Any value set in the scene is
    // replaced.
    firePower = world().random().Range(0.1f, 0.2f);
    // The health this soldier loses per hit, not the damage it deals.
    DamageByHit = world().random().Range(10, 20);
}

Routine AllieSoldier::BreathingSpace() {
    co_await Wait(kFreeTagDelay);
    // Also on a soldier recruited meanwhile: it keeps its leader.
    gameObject().tag = "Allie";
}

void AllieSoldier::MakeAllie(GameObject* g, Vector3 pos, Animator* anims) {
    if (!g) return;
    FindOwnParts();
    const Vector3 here = transform().position();
    if (AppConstants* tuning = AppConstants::Instance.get())
        SpawnEffect(tuning->AllieMadeEffect, {here.x, kMadeEffectHeight, here.z}, &transform());
    if (auto* sphere = GetComponent<SphereCollider>()) sphere->SetEnabled(true);
    // Parent and ParentInstinct must be set before the steps below, which take the squad's
    // materials and trail colour from the leader.
    Parent = g;
    ParentInstinct = g->GetComponent<IBlastTarget>();
    if (IBlastTarget* leader = ParentInstinct.get()) {
        ModelMaterials = leader->GetMaterials();
        ShowModelMaterials(ModelMaterials, smr.get());
        // The colour buffers are prepared only after ModelMaterials has been replaced, because
        // they have to match the leader's list and not the soldier's former one.
        ReserveColors(ModelMaterials, savedColors_, flashColors_);
    }
    if (_animsController) _animsController->SetTrigger("Allied");
    if (auto* tween = GetComponent<TweenAnimation>()) world().Destroy(tween);
    transform().SetPosition({here.x, kRecruitHeight, here.z});
    if (IBlastTarget* leader = ParentInstinct.get())
        if (const Material* colour = leader->GetMainMaterial())
            if (auto* trail = GetComponentInChildren<TrailRenderer>()) trail->material() = *colour;
    gameObject().tag = "Partner";
    // Having a value here is what switches on following in Update. The walking target itself is
    // worked out from the leader every frame, not from this position.
    AssignedPosition = Vector3{pos.x, 0, pos.z};
    _parentAnims = anims;
    // An enemy stops chasing a soldier that has just joined it.
    if (g->tag == "NPC")
        if (auto* leaderEnemy = g->GetComponent<Enemy>()) leaderEnemy->StopChasingMe(&gameObject());
}

void AllieSoldier::Update() {
    GameObject* leader = Parent.get();
    IBlastTarget* leaderInstinct = leader ? ParentInstinct.get() : nullptr;

    // Following: keep the own bearing around the leader, one leader-local unit from it.
    if (AssignedPosition && !Dead && leader && _nma) {
        const Transform& lt = leader->transform();
        // Example: a soldier at (3, 0, 4) in the leader's space is 5 away, so its target is (0.6,
        // 0, 0.8), the point in the same direction at distance 1. The target turns and moves with
        // the leader.
        Vector3 local = lt.InverseTransformPoint(transform().position());
        const float length = glm::length(local);
        // A soldier standing exactly on the leader has no direction to keep; the zero vector
        // avoids a division by zero and sends it to the leader's own position.
        local = length > 1e-5f ? local / length : Vector3{0, 0, 0};
        _nma->SetDestination(lt.TransformPoint(local));
        _nma->speed = kFollowSpeed;
    }

    // Engaged while an enemy is held, but never against the own leader.
    const bool targetIsLeader = AttackTarget().get() == leader;
    // Derived anew each frame from the held slots, so a value written by Attack, EndThreat or a
    // trigger lasts only until the next Update.
    InAttackMode = HoldsEnemy() && !targetIsLeader;
    // Only the soldier's own slots are emptied; an order from the leader is left alone. With
    // neither leader nor target both sides are null and compare equal, which just clears the own
    // slots.
    if (targetIsLeader) {
        SelfEnemyInstinct.Reset();
        SelfAssignedEnemy.Reset();
    }

    if (!leader || !leaderInstinct || Dead) return;
    // Facing: where the leader aims, else the way the leader faces.
    GameObject* aim = nullptr;
    // The leader may report no target even while attacking; aim then stays null and the soldier
    // takes the leader's rotation.
    if (leaderInstinct->IsInAttackMode() || leaderInstinct->LookingAtSomething())
        aim = leaderInstinct->GetAttackTarget();
    if (aim)
        transform().LookAt(aim->transform());
    else
        TakeLeaderRotation();
    CopyParentActions();
}

void AllieSoldier::TakeLeaderRotation() {
    if (GameObject* leader = Parent.get()) transform().SetRotation(leader->transform().rotation());
}

void AllieSoldier::CopyParentActions() {
    Animator* from = _parentAnims.get();
    Animator* to = _animsController.get();
    if (!from || !to) return;
    // Parameters are matched by name, so the soldier's animator needs the same names as the
    // leader's for the copy to show.
    for (const AnimatorParameter& p : from->parameterList()) {
        // A substring match, so "IsAiming" lands here. A soldier under attack aims even when its
        // leader does not.
        if (Contains(p.name, "Aiming")) {
            to->SetBool(p.name, UnderAttack || from->GetBool(p.name));
        } else if (Contains(p.name, "Speed")) {
            // The soldier's own speed is added: leader value 2 plus own velocity 3 gives 5. A
            // soldier catching up with a standing leader thus still gets a speed above zero.
            const float own = _nma ? glm::length(_nma->velocity()) : 0;
            to->SetFloat(p.name, from->GetFloat(p.name) + own);
        } else {
            switch (p.type) {
                case AnimatorParameterType::Bool:
                    to->SetBool(p.name, from->GetBool(p.name));
                    break;
                case AnimatorParameterType::Float:
                    to->SetFloat(p.name, from->GetFloat(p.name));
                    break;
                case AnimatorParameterType::Int:
                    to->SetInteger(p.name, from->GetInteger(p.name));
                    break;
                // Triggers are one-shot events and are not mirrored; the soldier's own code fires
                // "Allied" and "IsDead".
                case AnimatorParameterType::Trigger:
                    break;
            }
        }
    }
}

// ---------------------------------------------------------------- orders

void AllieSoldier::Attack(Collider*, Transform* t, IBlastTarget* target) {
    // Fills the leader's pair, which outranks the soldier's own target from this moment. The
    // collider argument is not used, and a dead or engaged soldier is not turned away here;
    // DefendParent makes that check.
    ParentsAssignedTarget = t ? &t->gameObject() : nullptr;
    InAttackMode = true;
    ParentEnemyInstinct = target;
}

void AllieSoldier::DefendParent(Transform* t) {
    if (UnderAttack || Dead || InAttackMode) return;  // already engaged: the call is ignored
    Attack(nullptr, t, t ? t->gameObject().GetComponent<IBlastTarget>() : nullptr);
}

void AllieSoldier::EndThreat() {
    // Clears the flags only; the held enemy stays in its slots.
    InAttackMode = false;
    UnderAttack = false;
}

// ---------------------------------------------------------------- contacts

void AllieSoldier::OnTriggerEnter(Collider& other) {
    GameObject& who = other.gameObject();
    if (!IsCombatantTag(who.tag)) return;
    IBlastTarget* nt = who.GetComponent<IBlastTarget>();
    // A soldier that was never recruited has no side and ignores every contact.
    if (!Parent.IsSet()) return;
    GameObject* leader = Parent.get();
    if (who.tag == "Partner") {
        // A squad mate, or the soldier's own colliders.
        if (&who == &gameObject() || !nt || nt->GetParent() == leader) return;
    } else if (&who == leader) {
        return;
    }
    // A newer contact replaces the soldier's earlier own target, but not one assigned by the
    // leader.
    SelfAssignedEnemy = &who;
    UnderAttack = true;
    InAttackMode = true;
    SelfEnemyInstinct = nt;
}

void AllieSoldier::OnTriggerExit(Collider& other) {
    if (!ParentsAssignedTarget.IsSet() && !SelfAssignedEnemy.IsSet()) return;
    GameObject& who = other.gameObject();
    // Only the current target leaving ends the threat. Because AttackTarget prefers the leader's
    // choice, the soldier's own enemy walking away changes nothing while an assignment stands.
    if (!IsCombatantTag(who.tag) || &who != AttackTarget().get()) return;
    UnderAttack = false;
    InAttackMode = false;
}

// ---------------------------------------------------------------- damage

void AllieSoldier::TakeHit(GameObject* Hitter) {
    if (Dead) return;
    FindOwnParts();
    std::vector<Color>& saved = savedColors_;
    // The colours are read before DamageEffect starts the flash, so that a fatal hit can put them
    // back on the model.
    SaveColors(ModelMaterials, saved);
    DamageEffect();

    // A hit from the current target keeps the engagement as it is and only costs health. Any other
    // shooter goes through the tag checks below to become the soldier's own target.
    if (Hitter != AttackTarget().get()) {
        IBlastTarget* chosen = nullptr;
        if (Hitter) {
            if (Hitter->tag == "NPC") {
                chosen = Hitter->GetComponent<Enemy>();
            } else if (Hitter->tag == "Player") {
                // The third-person soldier only; any other "Player" gives no enemy to chase.
                chosen = dynamic_cast<IBlastTarget*>(Hitter->GetComponent<Player>());
            } else if (Hitter->tag == "Partner") {
                AllieSoldier* mate = Hitter->GetComponent<AllieSoldier>();
                // A squad mate's shot, or the soldier's own, is no hit: no damage, and the
                // shooter does not become a target.
                if (mate && (mate == this || mate->Parent.get() == Parent.get())) return;
                chosen = mate;
            }
        }
        UnderAttack = true;
        SelfAssignedEnemy = Hitter;
        InAttackMode = true;
        SelfEnemyInstinct = chosen;
    }

    // The loss depends on this soldier alone, not on the shooter. With DamageByHit 15 and Health
    // 40, the hits leave 25, 10 and -5, so the third one kills.
    Health -= static_cast<float>(DamageByHit);
    if (GameObject* leader = Parent.get(); leader && leader->tag == "Player")
        PlayIfPresent(&HapticsNSoundManager::PlaySelfDamageHaptics);
    if (Health > 0) return;

    RestoreColors(ModelMaterials, saved, smr.get());
    // The body lingers for three seconds; with its colliders off, inactive children included, it
    // can no longer be hit or touched meanwhile.
    std::vector<Collider*> colliders;
    gameObject().GetComponentsInChildren(colliders, true);
    for (Collider* c : colliders) c->SetEnabled(false);
    if (_nma) {
        _nma->isStopped = true;
        _nma->speed = 0;
    }
    // Ends FireBullets at its next check and makes later hits return at once.
    Dead = true;
    UnderAttack = false;
    const Vector3 here = transform().position();
    if (AppConstants* tuning = AppConstants::Instance.get())
        SpawnEffect(tuning->AllieDeathEffect, {here.x, kDeathEffectHeight, here.z});
    // The leader has to hear of the loss while the object still exists, since it is told which
    // soldier to remove.
    if (IBlastTarget* leader = ParentInstinct.get()) leader->GoodByeReceived(&gameObject());
    if (_animsController) _animsController->SetTrigger("IsDead");
    world().Destroy(&gameObject(), kKilledLinger);
}

void AllieSoldier::DieWithParent() {
    FindOwnParts();
    // The soldier falls whatever health it has left, because its leader has fallen.
    Health = 0;
    Dead = true;
    UnderAttack = false;
    InAttackMode = false;
    if (_animsController) _animsController->SetTrigger("IsDead");
    const Vector3 here = transform().position();
    if (AppConstants* tuning = AppConstants::Instance.get())
        SpawnEffect(tuning->AllieDeathEffect, {here.x, kDeathEffectHeight, here.z});
    // No goodbye: the leader empties its list itself.
    world().Destroy(&gameObject(), kFallenLinger);
}

void AllieSoldier::SacrificeHealthForParent() {
    if (Dead) return;
    FindOwnParts();
    // Costs the same as one hit, but with no flash and no new target, since nobody shot at this
    // soldier.
    Health -= static_cast<float>(DamageByHit);
    if (Health > 0) return;
    Dead = true;
    if (IBlastTarget* leader = ParentInstinct.get()) leader->GoodByeReceived(&gameObject());
    UnderAttack = false;
    if (_animsController) _animsController->SetTrigger("IsDead");
    world().Destroy(&gameObject(), kKilledLinger);
}

void AllieSoldier::DamageEffect() {
    // BlinkingEngine doubles as the running mark: a hit during a flash does not start a second
    // one, which would compete for the same material colours.
    if (!BlinkingEngine) BlinkingEngine = StartRoutine(ShowHitEffect());
}

Routine AllieSoldier::ShowHitEffect() {
    // A soldier of an enemy squad glows like an enemy; one of the player's squad glows red.
    GameObject* leader = Parent.get();
    const Color flash = leader && leader->tag == "NPC" ? kFlashUnderEnemy : kFlashUnderPlayer;
    // This is a plain function that passes on FlashModel's routine, so the flash colour is fixed
    // when the hit lands. BlinkingEngine goes along because the next flash can start only when it
    // is empty again.
    return FlashModel(ModelMaterials, smr, flash, BlinkingEngine, flashColors_);
}

// ---------------------------------------------------------------- firing

bool AllieSoldier::ClearShot(Vector3, Vector3) const {
    // The soldier fires exactly when its leader fires; it aims where the leader aims.
    IBlastTarget* leader = Parent ? ParentInstinct.get() : nullptr;
    return leader && leader->IsFiring();
}

Routine AllieSoldier::FireBullets() {
    while (!Dead) {
        if (HoldsEnemy()) {
            // The order matters: EnemyDown is true for a missing enemy, so enemy() is dereferenced
            // only when it is not null. All conditions are tested again after every pause, as the
            // target may die or vanish in between.
            while (IsInAttackMode() && !EnemyDown() && !Dead &&
                   enemy()->GetSelfSceneObject() != &gameObject()) {
                // Without a fire position the shot leaves from the soldier's own transform.
                const Transform& muzzle = FirePos ? FirePos->transform() : transform();
                const Vector3 from = muzzle.position();
                const Vector3 along = glm::normalize(muzzle.forward());
                if (ClearShot(from, along)) {
                    LaunchShot(gameObject(), from, along);
                    if (GameObject* leader = Parent.get(); leader && leader->tag == "Player")
                        PlayIfPresent(&HapticsNSoundManager::PlayBulletFireHaptics);
                }
                // Waits even when no shot was fired; otherwise a leader holding fire would leave
                // this loop spinning without ever giving up the frame.
                co_await Wait(firePower);
            }
            // The loop also ends when attack mode is lost; only a dead or vanished enemy lowers
            // the weapon and turns the soldier back to its leader's facing.
            if (EnemyDown()) {
                UnderAttack = false;
                if (_animsController) _animsController->SetBool("IsAiming", false);
                TakeLeaderRotation();
            }
            // Release the assignment the loop served.
            if (ParentsAssignedTarget.IsSet()) {
                // One pair is released per pass, the leader's first. If the soldier also holds an
                // enemy of its own, that one is served on the next pass, 0.1 seconds later.
                ParentEnemyInstinct.Reset();
                ParentsAssignedTarget.Reset();
            } else {
                SelfEnemyInstinct.Reset();
                SelfAssignedEnemy.Reset();
            }
        }
        // Reached on every pass, so the routine yields even when an enemy was held but the firing
        // loop never ran.
        co_await Wait(kIdleCheck);
    }
}

}  // namespace hs
