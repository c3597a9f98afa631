// Contact callbacks.
//
// After every step the physics world's touching pairs are compared with those of the previous
// step: a trigger pair gets OnTriggerEnter on the step it begins, OnTriggerStay on every later
// step while it lasts and OnTriggerExit on the step it ends; a solid pair gets OnCollisionEnter
// and OnCollisionExit. Both sides hear of it, each with the other side's collider, on every
// component of the collider's object and of its rigid body's object (when that is a parent).
// A component that is switched off still hears its object's contacts, so a script can react to
// a touch while its updates are paused; only an inactive object hears nothing. Pairs are
// reported in the order of the colliders' instance ids, so a run repeats.
//
// A collider that is disabled, deactivated or destroyed leaves without an exit callback: its
// pairs are simply dropped. The same holds when a pair stops qualifying (its layers are set to
// ignore each other, a rigid body goes away, the collider moves to another scene). Level rules
// count on this: a pickup that switches itself off on contact never reports leaving.
#include "engine/physics/contact_reporter.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/scene_impl.h"

namespace hs::physics_detail {

namespace {

// Solid shapes count as touching a little before they meet, as the solver keeps resting
// contacts near zero distance; triggers need a real overlap.
constexpr float kContactOffset = 0.01f;
constexpr float kTriggerOverlap = 0.0f;

bool Gone(const Collider& c) {
    return c.isMarkedForDestroy() || c.gameObject().isMarkedForDestroy() || !c.isActiveAndEnabled();
}

}  // namespace

void ContactReporter::DropCollider(int id) {
    std::erase_if(pairs_, [id](const Pair& p) { return p.a == id || p.b == id; });
}

void ContactReporter::Gather() {
    touches_.clear();
    btCollisionDispatcher& dispatcher = scene_.dispatcher;
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& cp = m->getContactPoint(k);
            ColliderProxy* p0 = scene_.ProxyAt(m->getBody0(), cp.m_index0);
            ColliderProxy* p1 = scene_.ProxyAt(m->getBody1(), cp.m_index1);
            if (!p0 || !p1 || p0 == p1) continue;
            bool trigger = false;
            if (!scene_.PairReportable(*p0, *p1, trigger)) continue;
            if (cp.getDistance() > (trigger ? kTriggerOverlap : kContactOffset)) continue;
            if (Gone(*p0->collider) || Gone(*p1->collider)) continue;
            Touch t;
            bool swap = p0->id > p1->id;
            t.a = swap ? p1->id : p0->id;
            t.b = swap ? p0->id : p1->id;
            t.pa = swap ? p1 : p0;
            t.pb = swap ? p0 : p1;
            t.trigger = trigger;
            t.distance = cp.getDistance();
            t.point = ToHs((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal points from body 1 towards body 0.
            Vector3 n = ToHs(cp.m_normalWorldOnB);
            t.normal = swap ? -n : n;
            touches_.push_back(t);
        }
    }
    std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) {
        if (x.a != y.a) return x.a < y.a;
        if (x.b != y.b) return x.b < y.b;
        return x.distance < y.distance;
    });
    touches_.erase(
        std::unique(touches_.begin(), touches_.end(),
                    [](const Touch& x, const Touch& y) { return x.a == y.a && x.b == y.b; }),
        touches_.end());
    for (Touch& t : touches_) {
        t.velocityA = scene_.VelocityOf(*t.pa);
        t.velocityB = scene_.VelocityOf(*t.pb);
    }
}

bool ContactReporter::ExitStillReportable(const Pair& p) const {
    Collider* a = p.ca.get();
    Collider* b = p.cb.get();
    if (!a || !b) return false;
    auto* pa = static_cast<ColliderProxy*>(a->physicsHandle);
    auto* pb = static_cast<ColliderProxy*>(b->physicsHandle);
    if (!pa || !pb || pa->scene != &scene_ || pb->scene != &scene_) return false;
    if (Gone(*a) || Gone(*b)) return false;
    bool trigger = false;
    return scene_.PairReportable(*pa, *pb, trigger) && trigger == p.trigger;
}

void ContactReporter::Report() {
    Gather();
    next_.clear();
    events_.clear();
    size_t i = 0, j = 0;
    auto enter = [&](const Touch& t) {
        Event e{t.trigger ? Kind::TriggerEnter : Kind::CollisionEnter, t.pa->collider,
                t.pb->collider};
        e.point = t.point;
        e.normal = t.normal;
        e.velocityA = t.velocityA;
        e.velocityB = t.velocityB;
        events_.push_back(std::move(e));
    };
    auto keep = [&](const Touch& t) {
        next_.push_back(Pair{t.a, t.b, t.trigger, t.pa->collider, t.pb->collider});
    };
    while (i < touches_.size() || j < pairs_.size()) {
        bool haveTouch = i < touches_.size(), havePair = j < pairs_.size();
        int order = 0;  // <0: touch only, >0: pair only
        if (haveTouch && havePair) {
            const Touch& t = touches_[i];
            const Pair& p = pairs_[j];
            order = t.a != p.a ? (t.a < p.a ? -1 : 1) : t.b != p.b ? (t.b < p.b ? -1 : 1) : 0;
        } else {
            order = haveTouch ? -1 : 1;
        }
        if (order < 0) {
            keep(touches_[i]);
            enter(touches_[i]);
            ++i;
        } else if (order > 0) {
            const Pair& p = pairs_[j];
            if (ExitStillReportable(p))
                events_.push_back(
                    Event{p.trigger ? Kind::TriggerExit : Kind::CollisionExit, p.ca, p.cb});
            ++j;
        } else {
            const Touch& t = touches_[i];
            keep(t);
            if (t.trigger != pairs_[j].trigger)
                enter(t);  // became solid or trigger: the old contact is dropped
            else if (t.trigger)
                events_.push_back(Event{Kind::TriggerStay, t.pa->collider, t.pb->collider});
            ++i;
            ++j;
        }
    }
    pairs_.swap(next_);
    // Callbacks may step this scene again; they then work on lists of their own.
    std::vector<Event> events;
    events.swap(events_);
    Dispatch(events);
    events.clear();
    if (events_.capacity() < events.capacity()) events_.swap(events);
}

void ContactReporter::Dispatch(std::vector<Event>& events) {
    for (const Event& e : events) {
        Deliver(e, e.a, e.b, true);
        Deliver(e, e.b, e.a, false);
    }
}

void ContactReporter::Deliver(const Event& e, const Ref<Collider>& self, const Ref<Collider>& other,
                              bool selfIsA) {
    Collider* s = self.get();
    Collider* o = other.get();
    if (!s || !o || !s->physicsHandle || Gone(*s)) return;
    Collision collision;
    bool solid = e.kind == Kind::CollisionEnter || e.kind == Kind::CollisionExit;
    if (solid) {
        collision.collider = o;
        collision.gameObject = &o->gameObject();
        collision.rigidbody = o->attachedRigidbody();
        collision.point = e.point;
        collision.normal = selfIsA ? e.normal : -e.normal;
        collision.relativeVelocity =
            selfIsA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
    }
    Ref<GameObject> targets[2] = {&s->gameObject(), nullptr};
    if (Rigidbody* rb = s->attachedRigidbody(); rb && &rb->gameObject() != &s->gameObject())
        targets[1] = &rb->gameObject();
    for (const Ref<GameObject>& target : targets) {
        size_t n = target ? target->components().size() : 0;
        for (size_t i = 0; i < n; ++i) {
            // Earlier callbacks may have destroyed either side or changed the object.
            GameObject* go = target.get();
            Collider* otherNow = other.get();
            if (!go || !otherNow || i >= go->components().size()) break;
            Component* c = go->components()[i].get();
            if (c->isMarkedForDestroy() || !go->activeInHierarchy()) continue;
            try {
                switch (e.kind) {
                    case Kind::TriggerEnter:
                        c->OnTriggerEnter(*otherNow);
                        break;
                    case Kind::TriggerStay:
                        c->OnTriggerStay(*otherNow);
                        break;
                    case Kind::TriggerExit:
                        c->OnTriggerExit(*otherNow);
                        break;
                    case Kind::CollisionEnter:
                        c->OnCollisionEnter(collision);
                        break;
                    case Kind::CollisionExit:
                        c->OnCollisionExit(collision);
                        break;
                }
            } catch (const std::exception& ex) {
                // A failing callback is logged; the other listeners still hear of the contact.
                go->world().log().Error(std::string(c->typeName()) + " on " + go->name +
                                        ": contact callback failed: " + ex.what());
            } catch (...) {
                go->world().log().Error(std::string(c->typeName()) + " on " + go->name +
                                        ": contact callback failed");
            }
        }
    }
}

}  // namespace hs::physics_detail
