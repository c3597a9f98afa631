/*
 * Drives one enemy soldier through wandering, chasing, shooting, recruiting and dying. A first hit
 * goes from TakeHit through AttackOnAttackable to Attack, which starts a firing, a looking and a
 * chasing routine side by side. The three share AttackTarget and the mode flags, and clearing
 * these is what makes their loops end. Update wanders only while all four flags are clear and
 * drops the modes once the target is lost. A routine handle also tells whether its routine is
 * running, so the three routines reset their own handle as their last step.
 */
#include "shooter/enemy.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/image.h"
#include "shooter/allie_soldier.h"
#include "shooter/app_constants.h"
#include "shooter/bullet_behavior.h"
#include "shooter/game_manager.h"
#include "shooter/model_look.h"
#include "shooter/player_soldier.h"
#include "shooter/squad.h"

namespace hs {

// The reflection table reads and writes the four mode flags, which game code only reads.
struct EnemyReflection {
    static bool& AttackMode(Enemy& e) { return e.isInAttackMode_; }
    static bool& ChaseMode(Enemy& e) { return e.isInChaseMode_; }
    static bool& UnderAttack(Enemy& e) { return e.isUnderAttack_; }
    static bool& Dead(Enemy& e) { return e.isDead_; }
};

HS_COMPONENT(Enemy) {
    t.field("FirePoint", &Enemy::FirePoint);
    t.field("wanderRadius", &Enemy::wanderRadius);
    t.field("wanderTimer", &Enemy::wanderTimer);
    t.field("HealthBar", &Enemy::HealthBar);
    t.field("agent", &Enemy::agent);
    t.field("timer", &Enemy::timer);
    t.field("ModelMaterials", &Enemy::ModelMaterials);
    t.field("invincible", &Enemy::invincible);
    t.field("firing", &Enemy::firing);
    t.field("AnimController", &Enemy::AnimController);
    t.field("currentHealth", &Enemy::currentHealth);
    t.property<bool>(
        "isInAttackMode", [](const Enemy& e) { return e.isInAttackMode(); },
        [](Enemy& e, const bool& v) { EnemyReflection::AttackMode(e) = v; });
    t.property<bool>(
        "isInChaseMode", [](const Enemy& e) { return e.isInChaseMode(); },
        [](Enemy& e, const bool& v) { EnemyReflection::ChaseMode(e) = v; });
    t.property<bool>(
        "isUnderAttack", [](const Enemy& e) { return e.isUnderAttack(); },
        [](Enemy& e, const bool& v) { EnemyReflection::UnderAttack(e) = v; });
    t.property<bool>(
        "isDead", [](const Enemy& e) { return e.isDead(); },
        [](Enemy& e, const bool& v) { EnemyReflection::Dead(e) = v; });
    t.field("AttackTarget", &Enemy::AttackTarget);
    t.field("smr", &Enemy::smr);
    t.field("firePower", &Enemy::firePower);
    t.field("DamageByHit", &Enemy::DamageByHit);
}

namespace {

constexpr float kChaseSpeed = 15;   // wandering and chasing alike
// A bit mask with one bit per area: 1 << 0 plus 1 << 3 gives 1 + 8 = 9.
constexpr int kWanderAreas = 9;     // navigation areas 0 and 3
constexpr float kChaseShortOf = 5;  // a chaser stops this far short, along its own facing
constexpr float kRoutineStep = 0.01f;
constexpr int kMinChaseSeconds = 1, kEndChaseSeconds = 10;  // whole seconds 1 to 9
constexpr float kSlotRadius = 1;
constexpr float kDeathEffectHeight = 0.4f;
constexpr float kEnterHealthBonus = 5, kStayHealthBonus = 20, kFullHealth = 100;
// Raw channel values, far above white, so the hit soldier glows for one frame.
constexpr Color kHitFlash{255, 187, 147, 0.3f};
constexpr const char* kNoTargetWarning = "Attack without target? Exception handled successfully?";

// A scene without a GameManager counts as TPS, so hits cost the lower damage and trigger-enter
// contacts recruit.
GameModes CurrentMode() {
    return GameManager::Instance ? GameManager::Instance->GameMode : GameModes::TPS;
}

bool IsZero(const Vector3& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

}  // namespace

void Enemy::OnEnable() {
    isInAttackMode_ = false;
    agent = GetComponent<NavMeshAgent>();
    AnimController = GetComponent<Animator>();
    timer = wanderTimer;  // the first wander destination is taken on the first frame
}

void Enemy::Start() {
    Allies.clear();
    smr = GetComponentInChildren<SkinnedMeshRenderer>();
    ModelMaterials = ModelMaterialsOf(smr.get());
    ReserveColors(ModelMaterials, savedColors_, flashColors_);
    Random& random = world().random();
    // The wait in seconds between two passes of the firing loop, so the soldier fires at most
    // about 7 to 10 shots a second.
    firePower = random.Range(0.1f, 0.15f);
    // This is the health the soldier loses for each hit it takes, not what its own shots cost
    // others. From health 100, a roll of 30 kills at the fourth hit (70, 40, 10, -20), a roll of 5
    // only at the twentieth.
    DamageByHit = CurrentMode() == GameModes::FPS ? random.Range(30, 50) : random.Range(5, 10);
    // Die compares EnemiesDied with this count to recognise the last death, so each enemy has to
    // add itself here.
    if (AppConstants* k = AppConstants::Instance.get()) k->EnemyCount += 1;
}

void Enemy::Update() {
    const bool wandering = !isInAttackMode_ && !isInChaseMode_ && !isUnderAttack_ && !isDead_;
    if (wandering) {
        // The timer stands still while any mode flag is set; it resumes from its old value unless
        // EndAttack has pushed it past wanderTimer.
        timer += time().deltaTime;
        if (timer >= wanderTimer) {
            if (agent) {
                agent->SetDestination(
                    RandomNavSphere(transform().position(), wanderRadius, kWanderAreas));
                agent->speed = kChaseSpeed;
            }
            timer = 0;
        }
    }

    if (HealthBar) {
        Transform* bar = HealthBar->transform().parent();
        Camera* cam = Camera::main(world());
        if (bar && cam) bar->LookAt(cam->transform());
    }

    // The animator gets a plain switch, 1 for moving and 0 for standing, not the real speed.
    if (!isDead_ && AnimController)
        AnimController->SetFloat("Speed", agent && !IsZero(agent->velocity()) ? 1.0f : 0.0f);

    // Let go of a target that is gone or has become one of this soldier's own recruits.
    if ((isInChaseMode_ || isInAttackMode_ || isUnderAttack_) &&
        (!AttackTarget || squad::IsListed(Allies, AttackTarget.get()))) {
        // With the flags down, the firing and chase loops end at their next test. Clearing
        // isUnderAttack_ also lets the next hit provoke a new counter-attack, since TakeHit
        // answers only while it is false.
        isUnderAttack_ = false;
        isInAttackMode_ = false;
        isInChaseMode_ = false;
    }
}

// `dist` is used twice, as the size of the random offset and as the reach of the search around the
// candidate. With 10, the candidate lies up to 10 from the origin and the point found may lie up
// to 10 further.
Vector3 Enemy::RandomNavSphere(Vector3 origin, float dist, int layermask) {
    const Vector3 candidate = origin + world().random().insideUnitSphere() * dist;
    NavMeshHit hit;
    if (NavMesh::SamplePosition(world(), candidate, hit, dist, layermask)) return hit.position;
    // No walkable point near the candidate: keep walking where the soldier was going.
    return agent ? agent->destination() : origin;
}

void Enemy::Chase(Transform* g) {
    // The old routine has to stop first: left running, its ending would clear AttackTarget and the
    // flags and reset the handle of the new chase.
    StopRoutine(ChaseEngine);
    isInChaseMode_ = true;
    AttackTarget = g ? &g->gameObject() : nullptr;
    const int chaseTime = world().random().Range(kMinChaseSeconds, kEndChaseSeconds);
    ChaseEngine = StartRoutine(ChaseAttackerForAWhile(static_cast<float>(chaseTime)));
}

// Only the current target can call the chase off. The chase routine itself runs on while the
// soldier is still attacking or under attack.
void Enemy::StopChasingMe(GameObject* g) {
    if (isInChaseMode_ && AttackTarget == g) isInChaseMode_ = false;
}

// Finds the opponent's squad by tag, lets ShareOut deal with both squads, then engages `t` itself.
// A null `t` or an object with another tag has no squad to share out, yet still goes on to Attack.
void Enemy::AttackOnAttackable(Transform* t) {
    GameObject* go = t ? &t->gameObject() : nullptr;
    IBlastTarget* victim = nullptr;
    const std::vector<AllieSoldierInfo>* theirs = nullptr;
    if (go && go->CompareTag("NPC")) {
        if (Enemy* e = go->GetComponent<Enemy>()) {
            victim = e;
            theirs = &e->Allies;
        }
    } else if (go && go->CompareTag("Player")) {
        if ((victim = go->GetComponent<IBlastTarget>())) theirs = &victim->GetAllies();
    } else if (go && go->CompareTag("Partner")) {
        if (AllieSoldier* s = go->GetComponent<AllieSoldier>()) {
            if (s->Parent == &gameObject()) return;  // never turn on an own recruit
            victim = s;
            theirs = &s->GetAllies();
        }
    }
    if (theirs) squad::ShareOut(Allies, *theirs, t, victim);
    if (!FiringEngine) Attack(nullptr, t, nullptr);
}

// Reads only `t`. While a firing routine runs the call does nothing, so a fight keeps its target
// when others call for attention. AttackTarget and isInAttackMode_ are set before FireBullets is
// started because its loop tests both.
void Enemy::Attack(Collider*, Transform* t, IBlastTarget*) {
    if (isDead_ || FiringEngine) return;
    if (agent && t) agent->SetDestination(t->position());
    AttackTarget = t ? &t->gameObject() : nullptr;
    isInAttackMode_ = true;
    FiringEngine = StartRoutine(FireBullets());
    StopRoutine(ChaseEngine);
    StopRoutine(LookEngine);
    LookEngine = StartRoutine(LookAtTarget());
    const int chaseTime = world().random().Range(kMinChaseSeconds, kEndChaseSeconds);
    // This routine also limits the fight: when its 1 to 9 seconds are over it clears AttackTarget,
    // which ends the firing and looking loops, and Update then drops attack mode.
    ChaseEngine = StartRoutine(ChaseAttackerForAWhile(static_cast<float>(chaseTime)));
    if (AnimController) AnimController->SetBool("IsAiming", true);
}

// Takes the threat off the target and leaves the modes, but stops no routine directly: the firing
// loop notices the cleared flag after its current wait. The soldier's own isUnderAttack_ is left
// as it is.
void Enemy::EndAttack() {
    if (AnimController) AnimController->SetBool("IsAiming", false);
    if (GameObject* target = AttackTarget.get()) {
        if (target->CompareTag("NPC")) {
            if (Enemy* e = target->GetComponent<Enemy>()) e->isUnderAttack_ = false;
        } else if (target->CompareTag("Partner")) {
            if (AllieSoldier* s = target->GetComponent<AllieSoldier>()) s->EndThreat();
        }
    }
    isInAttackMode_ = false;
    isInChaseMode_ = false;
    timer = wanderTimer + 1;  // a new wander destination on the first wandering frame
}

Routine Enemy::FireBullets() {
    if (!AttackTarget) {
        world().log().Warning(kNoTargetWarning);
        // The target gets one frame to appear. If none does, the handle is reset, as Attack would
        // otherwise refuse every later call.
        co_await NextFrame();
        if (!AttackTarget) {
            FiringEngine.Reset();
            co_return;
        }
    }
    // A target without a combatant component leaves this empty, so the loop ends before the first
    // shot.
    Ref<IBlastTarget> target = AttackTarget->GetComponent<IBlastTarget>();

    while (isInAttackMode_ && !isDead_ && target && !target->IsDead() && AttackTarget) {
        const Transform& muzzle = FirePoint ? FirePoint->transform() : transform();
        const Vector3 origin = muzzle.position();
        const Vector3 forward = muzzle.forward();
        if (ClearShot(origin, Vec::Normalized(forward))) {
            firing = true;
            Vector3 direction = forward;
            if (AttackTarget->CompareTag("Player")) {
                // A moving soldier aims badly: four shots in five go half a right axis off
                // (and faster, as the sum is not shortened again).
                const bool offAim = world().random().Range(0, 5) != 0;
                // With unit axes the sum is about 1.12 long and points some 27 degrees to the
                // right; at a BulletRange of 10 the impulse is 11.2 instead of 10.
                if (offAim && agent && !IsZero(agent->velocity()))
                    direction = forward + muzzle.right() / 2.0f;
            }
            LaunchShot(gameObject(), origin, direction);
            if (agent) agent->SetDestination(AttackTarget->transform().position());
        }
        co_await Wait(firePower);
    }

    isInChaseMode_ = false;
    firing = false;
    // LookAtTarget turns the first child away from the body, so it is lined up with the body again
    // here.
    if (Transform* model = transform().GetChild(0)) model->SetRotation(transform().rotation());
    FiringEngine.Reset();
}

// Keeps sending the agent after the target until the time is up, the target is gone, the soldier
// dies or no mode flag is left.
Routine Enemy::ChaseAttackerForAWhile(float chaseTime) {
    float elapsed = 0;
    while (elapsed < chaseTime && !isDead_ &&
           (isInAttackMode_ || isUnderAttack_ || isInChaseMode_)) {
        elapsed += time().deltaTime;
        if (AttackTarget) {
            if (agent) {
                const Vector3 facing = Vec::Normalized(transform().forward());
                // For a soldier facing +z and a target at z = 20 the destination is z = 15.
                agent->SetDestination(AttackTarget->transform().position() -
                                      facing * kChaseShortOf);
                agent->speed = kChaseSpeed;
            }
        } else {
            elapsed = chaseTime + 10;  // the target is gone: end at the next test
        }
        co_await Wait(kRoutineStep);
    }
    // Dropping the target here also ends the firing and looking routines, which both test it.
    AttackTarget = nullptr;
    isInChaseMode_ = false;
    isUnderAttack_ = false;
    ChaseEngine.Reset();
}

// Turns only the first child, so the model can face the enemy while the soldier's own transform
// keeps its heading.
Routine Enemy::LookAtTarget() {
    while (AttackTarget && !isDead_) {
        if (Transform* model = transform().GetChild(0))
            squad::FaceYawOnly(*model, AttackTarget->transform());
        co_await Wait(kRoutineStep);
    }
    if (Transform* model = transform().GetChild(0)) model->SetRotation(transform().rotation());
    LookEngine.Reset();
}

// Whatever is first on the line decides, and it need not be AttackTarget: any player, other enemy
// or foreign recruit will do. Scenery, free soldiers, the soldier itself and its own recruits hold
// the fire.
bool Enemy::ClearShot(Vector3 origin, Vector3 direction) {
    if (!squad::FirstOnLine(world(), origin, direction, shotHit_)) return false;
    GameObject* hit = shotHit_.gameObject();
    if (!hit) return false;
    if (hit->CompareTag("Player")) {
    } else if (hit->CompareTag("NPC")) {
        if (hit == &gameObject()) return false;
    } else if (hit->CompareTag("Partner")) {
        if (squad::IsListed(Allies, hit)) return false;
    } else {
        return false;
    }
    const AppConstants* k = AppConstants::Instance.get();
    // Without tuning the range is 0, which holds the fire unless both positions coincide. Distance
    // runs from the soldier, not the muzzle, to the position of the object hit: with a range of
    // 10, a foe at 9 is shot at and one at 12 is not.
    const float range = k ? k->EnemyShootRange : 0;
    return Vec::Distance(transform().position(), shotHit_.collider->transform().position()) <=
           range;
}

Transform* Enemy::LookingAtSomething() const {
    return LookEngine && AttackTarget ? &AttackTarget->transform() : nullptr;
}

// Stays true from the first shot of a firing run to its end, including passes in which no clear
// shot was found.
bool Enemy::IsFiring() const {
    return FiringEngine && firing;
}

void Enemy::TakeHit(GameObject* Hitter) {
    if (isDead_) return;
    // Taken before the flash recolours the model, because Die restores the model from
    // savedColors_.
    SaveColors(ModelMaterials, savedColors_);
    DamageEffect();
    if (!invincible) currentHealth -= static_cast<float>(DamageByHit);
    // A recruit's shot without a shooter behind it only costs health.
    if (Hitter && Hitter->CompareTag("Partner") && !Hitter->GetComponent<IBlastTarget>()) return;
    // Control returns here after Die: the bar still gets its last value, and Attack turns the
    // counter-attack away because isDead_ is set.
    if (currentHealth <= 0) Die();
    if (HealthBar) HealthBar->fillAmount = currentHealth / 100;
    // Only the first hit of a threat is answered; later hits just cost health until the flag is
    // cleared.
    if (!isUnderAttack_) {
        isUnderAttack_ = true;
        AttackOnAttackable(Hitter ? &Hitter->transform() : nullptr);
    }
}

void Enemy::Die() {
    if (AppConstants* k = AppConstants::Instance.get()) k->EnemiesDied += 1;
    RestoreColors(ModelMaterials, savedColors_, smr.get());
    if (agent) agent->isStopped = true;
    // Recruits that die tell this soldier goodbye: let them go from a list of their own.
    std::vector<AllieSoldierInfo> recruits;
    recruits.swap(Allies);
    for (AllieSoldierInfo& a : recruits)
        if (a.SoldierInfo) a.SoldierInfo->DieWithParent();
    Allies.clear();
    const Vector3 at = transform().position();
    if (AppConstants* k = AppConstants::Instance.get())
        world().Instantiate(k->EnemyDeathEffect, {at.x, kDeathEffectHeight, at.z}, kIdentity);
    // Set before the drop is spawned and the object destroyed, so code asking IsDead from here on
    // gets the final answer.
    isDead_ = true;
    if (GameManager* gm = GameManager::Instance.get()) {
        if (gm->GameMode == GameModes::TPS)
            gm->GenerateAllie(transform());
        else
            gm->GeneratePickable(transform());
    }
    world().Destroy(&gameObject());
    // With three enemies started, the third death makes 3 >= 3 and the player soldier is told.
    if (AppConstants* k = AppConstants::Instance.get(); k && k->EnemiesDied >= k->EnemyCount)
        if (auto* soldier = world().FindObjectOfType<PlayerSoldier>()) soldier->LastEnemyDown();
}

void Enemy::DamageEffect() {
    // Hits that land while a flash is running start no second one.
    if (!BlinkingEngine)
        BlinkingEngine =
            StartRoutine(FlashModel(ModelMaterials, smr, kHitFlash, BlinkingEngine, flashColors_));
}

void Enemy::OnTriggerEnter(Collider& other) {
    Recruit(other, false);
}

void Enemy::OnTriggerStay(Collider& other) {
    Recruit(other, true);
}

void Enemy::TransferTriggerEvent(Collider& other) {
    OnTriggerEnter(other);
}

// In FPS mode an enter contact is ignored, so a soldier joins on a stay contact. In other modes
// stay still matters for a soldier that only gets the tag "Allie" while already inside the
// trigger.
void Enemy::Recruit(Collider& other, bool stay) {
    GameObject& go = other.gameObject();
    if (!go.CompareTag("Allie")) return;
    if (!stay && CurrentMode() == GameModes::FPS) return;
    AllieSoldier* soldier = go.GetComponent<AllieSoldier>();
    // A soldier with a living leader cannot be taken over, and the next test keeps the list free
    // of double entries.
    if (!soldier || !soldier->IsSingle()) return;
    if (squad::IsListed(Allies, &go)) return;
    // Worked out before the recruit is added, as NextSlot is given the current list.
    const Vector3 slot = CreateEnemiesAroundPoint(0, transform().position(), kSlotRadius);
    soldier->MakeAllie(&gameObject(), slot, AnimController.get());
    // The stay bonus has no ceiling, the enter bonus has: from 98, stay gives 118 and enter gives
    // 100.
    currentHealth = stay ? currentHealth + kStayHealthBonus
                         : std::min(currentHealth + kEnterHealthBonus, kFullHealth);
    Allies.push_back(AllieSoldierInfo{&gameObject(), &go, soldier});
}

Vector3 Enemy::CreateEnemiesAroundPoint(int, Vector3 point, float radius) {
    return squad::NextSlot(transform(), Allies, point, radius);
}

void Enemy::GoodByeReceived(GameObject* g) {
    squad::Remove(Allies, g);
}

}  // namespace hs
