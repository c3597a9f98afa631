#include "shooter/bullet_behavior.h"

#include <string_view>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "shooter/app_constants.h"

namespace hs {

HS_COMPONENT(BulletBehavior) {
    t.field("ParentGo", &BulletBehavior::ParentGo);
    t.field("_nt", &BulletBehavior::_nt);
}

namespace {

constexpr float kShotLife = 3;   // the shooter's timer
constexpr float kSpareLife = 5;  // the shot's own timer, for a shot spawned without one

bool IsSoldierTag(std::string_view tag) {
    return tag == "NPC" || tag == "Player";
}

// The shot's body renderer: the first renderer on it that is not its trail.
Renderer* BodyRenderer(const GameObject& shot) {
    for (const auto& c : shot.components())
        if (auto* r = dynamic_cast<Renderer*>(c.get()); r && !dynamic_cast<TrailRenderer*>(r))
            return r;
    return nullptr;
}

void Wear(Renderer* r, const Material& m) {
    if (!r) return;
    if (r->materials.empty())
        r->materials.push_back(m);
    else
        r->materials.front() = m;
}

}  // namespace

IBlastTarget* BulletBehavior::Shooter() {
    if (!_nt && ParentGo) _nt = ParentGo->GetComponent<IBlastTarget>();
    return _nt.get();
}

void BulletBehavior::Start() {
    _nt = ParentGo ? ParentGo->GetComponent<IBlastTarget>() : nullptr;
    // Without a team colour (no shooter, or no model material that qualifies) the shot keeps
    // the template's own look.
    if (const Material* colour = _nt ? _nt->GetMainMaterial() : nullptr) {
        Wear(BodyRenderer(gameObject()), *colour);
        Wear(GetComponent<TrailRenderer>(), *colour);
    }
    world().Destroy(&gameObject(), kSpareLife);
}

void BulletBehavior::Update() {
    if (!ParentGo) world().Destroy(&gameObject());
}

void BulletBehavior::OnCollisionEnter(const Collision& collision) {
    // A vanished shooter's shot hits nobody; the next update removes it.
    GameObject* shooter = ParentGo.get();
    if (!shooter || !collision.gameObject) return;
    GameObject& victim = *collision.gameObject;
    const std::string& tag = victim.tag;
    IBlastTarget* own = Shooter();

    if (IsSoldierTag(tag)) {
        if (&victim == shooter) return;  // its own body: fly on
        // An allied soldier never hits its own leader: the shot just ends.
        if (shooter->tag == "Partner" && own && own->GetParent() == &victim) {
            world().Destroy(&gameObject());
            return;
        }
    } else if (tag == "Partner") {
        if (&victim == shooter) return;
        // A squad's shots fly on through the squad.
        if (shooter->tag == "Partner" && own) {
            for (const AllieSoldierInfo& mate : own->GetAllies())
                if (mate.AllieObject == &victim) return;
        }
    } else {
        world().Destroy(&gameObject());  // scenery, pickables, free soldiers
        return;
    }

    // A soldier tagged as a combatant always carries one; should one not, the shot only ends.
    if (IBlastTarget* target = victim.GetComponent<IBlastTarget>()) target->TakeHit(shooter);
    world().Destroy(&gameObject());
}

GameObject* LaunchShot(GameObject& shooter, const Vector3& position, const Vector3& direction) {
    World& world = shooter.world();
    AppConstants* tuning = AppConstants::Instance.get();
    if (!tuning || !tuning->Bullet.doc) {
        // One line per scene, not one per shot.
        static Ref<AppConstants> reported;
        if (!tuning || !(reported == tuning)) {
            world.log().Error("LaunchShot: " + shooter.name +
                              " cannot fire: the scene's AppConstants has no Bullet template");
            reported = tuning;
        }
        return nullptr;
    }
    GameObject* shot = world.Instantiate(tuning->Bullet, position, kIdentity);
    if (!shot) return nullptr;
    if (auto* behaviour = shot->GetComponent<BulletBehavior>()) behaviour->ParentGo = &shooter;
    world.Destroy(shot, kShotLife);
    if (auto* body = shot->GetComponent<Rigidbody>())
        body->AddForce(direction * tuning->BulletRange, ForceMode::Impulse);
    return shot;
}

}  // namespace hs
