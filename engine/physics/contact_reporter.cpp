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
//
// A crowd's trigger pairs mostly stand still: those tested outside Bullet's manifolds keep in
// Bullet's pair whether they count as touching, and come here only when that changes or when
// someone listens to their stays. One whose Bullet pair goes (its objects re-added, or moved
// apart) is kept aside until the next report: found touching again, it carries on.
#include "engine/physics/contact_reporter.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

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

// Two ids in one key whose unsigned order is that of (a, b).
uint64_t PairKey(int a, int b) {
    auto bits = [](int id) { return uint64_t{static_cast<uint32_t>(id) ^ 0x80000000u}; };
    return bits(a) << 32 | bits(b);
}

// The key of two colliders, whichever comes first.
uint64_t KeyOf(const ColliderProxy& p0, const ColliderProxy& p1) {
    return PairKey(std::min(p0.id, p1.id), std::max(p0.id, p1.id));
}

unsigned char HookOf(ContactReporter::Kind kind) {
    switch (kind) {
        case ContactReporter::Kind::TriggerEnter:
            return kHookTriggerEnter;
        case ContactReporter::Kind::TriggerStay:
            return kHookTriggerStay;
        case ContactReporter::Kind::TriggerExit:
            return kHookTriggerExit;
        case ContactReporter::Kind::CollisionEnter:
            return kHookCollisionEnter;
        case ContactReporter::Kind::CollisionExit:
            return kHookCollisionExit;
    }
    return kAllContactHooks;
}

bool Gone(const Collider& c) {
    return c.isMarkedForDestroy() || c.gameObject().isMarkedForDestroy() || !c.isActiveAndEnabled();
}

}  // namespace

void ContactReporter::BeginStep() {
    ++passes_;
    pairEvents_.clear();
}

void ContactReporter::DropCollider(int id) {
    // Noted now, dropped in one pass before the next comparison: a volley of shots ending
    // together does not scan every pair once for each shot.
    if (!pairs_.empty() || !lost_.empty()) dropped_.push_back(id);
    if (dropped_.size() >= kDropBatch) ForgetDropped();
}

void ContactReporter::ForgetDropped() {
    if (dropped_.empty()) return;
    std::erase_if(pairs_, [&](const Pair& p) { return Dropped(p.a) || Dropped(p.b); });
    if (std::erase_if(
            lost_, [&](const LostPair& l) { return Dropped(l.pair.a) || Dropped(l.pair.b); }) > 0)
        lostSorted_ = 0;
    dropped_.clear();
    droppedSorted_ = 0;
}

bool ContactReporter::Dropped(int id) {
    if (dropped_.empty()) return false;
    if (droppedSorted_ != dropped_.size()) {
        std::sort(dropped_.begin(), dropped_.end());
        droppedSorted_ = dropped_.size();
    }
    return std::binary_search(dropped_.begin(), dropped_.end(), id);
}

ContactReporter::LostPair* ContactReporter::FindLost(uint64_t key) {
    if (lost_.empty()) return nullptr;
    // Pairs are lost in bursts (a crowd's objects re-added, shots leaving their last soldier's
    // reach) and looked up at every new touch: the list is sorted once it has grown.
    if (lost_.size() - lostSorted_ > 16) {
        std::stable_sort(lost_.begin(), lost_.end(),
                         [](const LostPair& x, const LostPair& y) { return x.key < y.key; });
        lostSorted_ = lost_.size();
    }
    const auto sortedEnd = lost_.begin() + static_cast<long>(lostSorted_);
    auto it = std::lower_bound(lost_.begin(), sortedEnd, key,
                               [](const LostPair& l, uint64_t k) { return l.key < k; });
    for (; it != sortedEnd && it->key == key; ++it)
        if (!it->settled) return &*it;
    for (auto tail = sortedEnd; tail != lost_.end(); ++tail)
        if (tail->key == key && !tail->settled) return &*tail;
    return nullptr;
}

bool ContactReporter::CarriesOn(uint64_t key, int a, int b, bool trigger, bool fromManifolds) {
    // A collider that left the world since starts afresh, even when it is back already.
    LostPair* lost = FindLost(key);
    if (lost && !Dropped(a) && !Dropped(b)) {
        lost->settled = true;
        return lost->pair.trigger == trigger;
    }
    if (!fromManifolds || pairs_.empty()) return false;
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), std::pair{a, b},
                               [](const Pair& p, const std::pair<int, int>& k) {
                                   return p.a != k.first ? p.a < k.first : p.b < k.second;
                               });
    if (it == pairs_.end() || it->a != a || it->b != b || it->handedOver) return false;
    if (Dropped(a) || Dropped(b)) return false;
    it->handedOver = true;
    return it->trigger == trigger;
}

bool ContactReporter::TriggerPairTested(ColliderProxy& a, ColliderProxy& b, bool overlapping,
                                        bool touched) {
    bool trigger = false;
    const Touch t = Ordered(&a, &b, true);
    const uint64_t key = PairKey(t.a, t.b);
    auto note = [&](Kind kind) {
        pairEvents_.push_back(Event{kind, t.pa->collider, t.pb->collider, key});
    };
    if (!overlapping) {
        // An end is reported while the pair still qualifies; else the touch just goes.
        if (touched && Reportable(a, b, trigger) && trigger) note(Kind::TriggerExit);
        return false;
    }
    if (!Reportable(a, b, trigger) || !trigger) return false;
    if (!touched && !CarriesOn(key, t.a, t.b, true, true))
        note(Kind::TriggerEnter);
    else if (HearsStays(a) || HearsStays(b))
        note(Kind::TriggerStay);
    return true;
}

void ContactReporter::PairLost(ColliderProxy& a, ColliderProxy& b) {
    const Touch t = Ordered(&a, &b, true);
    lost_.push_back(
        LostPair{PairKey(t.a, t.b), Pair{t.a, t.b, true, t.pa->collider, t.pb->collider}});
}

void ContactReporter::SortByPair(std::vector<Candidate>& items, std::vector<Candidate>& scratch) {
    // A crowd's step has tens of thousands of touching points: sorted a byte of the key at a
    // time (least significant first, each pass keeping the order of the one before), skipping
    // the bytes that all keys share, such as the high bytes of the instance ids.
    scratch.resize(items.size());
    for (int shift = 0; shift < 64; shift += 8) {
        size_t count[256] = {};
        for (const Candidate& c : items) ++count[(c.pair >> shift) & 0xff];
        if (!items.empty() && count[(items.front().pair >> shift) & 0xff] == items.size()) continue;
        size_t start = 0;
        for (size_t& n : count) {
            const size_t here = n;
            n = start;
            start += here;
        }
        for (const Candidate& c : items) scratch[count[(c.pair >> shift) & 0xff]++] = c;
        items.swap(scratch);
    }
}

void ContactReporter::Gather() {
    touches_.clear();
    candidates_.clear();
    btCollisionDispatcher& dispatcher = scene_.dispatcher;
    int manifolds = dispatcher.getNumManifolds();
    // A crowd keeps tens of thousands of manifolds, scattered in memory: the next ones are
    // fetched while this one is read.
    constexpr int kAhead = 32;
    for (int i = 0; i < manifolds; ++i) {
        if (i + kAhead < manifolds) {
            // Its first point, and its tail (the bodies and the point count).
            const auto* next =
                reinterpret_cast<const char*>(dispatcher.getManifoldByIndexInternal(i + kAhead));
            __builtin_prefetch(next);
            __builtin_prefetch(next + sizeof(btPersistentManifold) - 64);
            __builtin_prefetch(next + sizeof(btPersistentManifold) - 1);
        }
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& cp = m->getContactPoint(k);
            ColliderProxy* p0 = scene_.ProxyAt(m->getBody0(), cp.m_index0);
            ColliderProxy* p1 = scene_.ProxyAt(m->getBody1(), cp.m_index1);
            if (!p0 || !p1 || p0 == p1) continue;
            // The pair is a trigger pair when either side is one; points not yet touching are
            // passed over before the rest is looked up.
            bool trigger = p0->trigger || p1->trigger;
            if (cp.getDistance() > (trigger ? kTriggerOverlap : kContactOffset)) continue;
            if (!Reportable(*p0, *p1, trigger)) continue;
            candidates_.push_back({KeyOf(*p0, *p1), cp.getDistance(), i, k, trigger});
        }
    }
    // Each pair keeps its deepest point. The small records are sorted and only the points kept
    // are read in full.
    SortByPair(candidates_, sortScratch_);
    size_t kept = 0;
    for (size_t i = 0; i < candidates_.size(); ++i) {
        if (kept > 0 && candidates_[kept - 1].pair == candidates_[i].pair) {
            if (candidates_[i].distance < candidates_[kept - 1].distance)
                candidates_[kept - 1] = candidates_[i];
            continue;
        }
        candidates_[kept++] = candidates_[i];
    }
    candidates_.resize(kept);
    for (const Candidate& c : candidates_) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(c.manifold);
        const btManifoldPoint& cp = m->getContactPoint(c.point);
        ColliderProxy* p0 = scene_.ProxyAt(m->getBody0(), cp.m_index0);
        ColliderProxy* p1 = scene_.ProxyAt(m->getBody1(), cp.m_index1);
        Touch t = Ordered(p0, p1, c.trigger);
        const bool swap = t.pa != p0;
        t.point = ToHs((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
        // Bullet's normal points from body 1 towards body 0.
        Vector3 n = ToHs(cp.m_normalWorldOnB);
        t.normal = swap ? -n : n;
        touches_.push_back(t);
    }
    // Only solid contacts tell their callbacks how fast the two sides met.
    for (Touch& t : touches_)
        if (!t.trigger) {
            t.velocityA = scene_.VelocityOf(*t.pa);
            t.velocityB = scene_.VelocityOf(*t.pb);
        }
}

ContactReporter::Touch ContactReporter::Ordered(ColliderProxy* p0, ColliderProxy* p1,
                                                bool trigger) {
    Touch t;
    const bool swap = p0->id > p1->id;
    t.pa = swap ? p1 : p0;
    t.pb = swap ? p0 : p1;
    t.a = t.pa->id;
    t.b = t.pb->id;
    t.trigger = trigger;
    return t;
}

bool ContactReporter::Reportable(ColliderProxy& a, ColliderProxy& b, bool& trigger) const {
    for (ColliderProxy* p : {&a, &b})
        if (p->traitsReadAt != passes_) {
            p->traitsReadAt = passes_;
            p->traits = scene_.Traits(*p);
            p->gone = Gone(*p->collider);
        }
    return !a.gone && !b.gone && scene_.PairReportable(a.traits, b.traits, trigger);
}

bool ContactReporter::ExitStillReportable(const Pair& p) const {
    Collider* a = p.ca.get();
    Collider* b = p.cb.get();
    if (!a || !b) return false;
    auto* pa = static_cast<ColliderProxy*>(a->physicsHandle);
    auto* pb = static_cast<ColliderProxy*>(b->physicsHandle);
    if (!pa || !pb || pa->scene != &scene_ || pb->scene != &scene_) return false;
    bool trigger = false;
    return Reportable(*pa, *pb, trigger) && trigger == p.trigger;
}

void ContactReporter::Report() {
    ForgetDropped();
    Gather();
    next_.clear();
    events_.clear();
    size_t i = 0, j = 0;
    auto enter = [&](const Touch& t) {
        Event e{t.trigger ? Kind::TriggerEnter : Kind::CollisionEnter, t.pa->collider,
                t.pb->collider, PairKey(t.a, t.b)};
        e.point = t.point;
        e.normal = t.normal;
        e.velocityA = t.velocityA;
        e.velocityB = t.velocityB;
        events_.push_back(std::move(e));
    };
    auto stay = [&](const Touch& t, const Pair& p) {
        if (t.trigger && (HearsStays(*t.pa) || HearsStays(*t.pb)))
            events_.push_back(Event{Kind::TriggerStay, p.ca, p.cb, PairKey(t.a, t.b)});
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
            const Touch& t = touches_[i];
            keep(t);
            // A trigger pair tested outside the manifolds until now carries on here.
            if (CarriesOn(PairKey(t.a, t.b), t.a, t.b, t.trigger, false))
                stay(t, next_.back());
            else
                enter(t);
            ++i;
        } else if (order > 0) {
            const Pair& p = pairs_[j];
            if (!p.handedOver && ExitStillReportable(p))
                events_.push_back(Event{p.trigger ? Kind::TriggerExit : Kind::CollisionExit, p.ca,
                                        p.cb, PairKey(p.a, p.b)});
            ++j;
        } else {
            const Touch& t = touches_[i];
            const bool changed = t.trigger != pairs_[j].trigger;
            if (changed)
                enter(t);  // became solid or trigger: the old contact is dropped
            else
                stay(t, pairs_[j]);
            // The same two colliders (ids are never reused): the pair carries on as it is.
            next_.push_back(std::move(pairs_[j]));
            next_.back().trigger = t.trigger;
            next_.back().handedOver = false;
            ++i;
            ++j;
        }
    }
    pairs_.swap(next_);
    // Lost pairs not found again have ended.
    for (const LostPair& l : lost_)
        if (!l.settled && ExitStillReportable(l.pair))
            pairEvents_.push_back(Event{Kind::TriggerExit, l.pair.ca, l.pair.cb, l.key});
    lost_.clear();
    lostSorted_ = 0;
    OrderEvents();
    // Callbacks may step this scene again; they then work on lists of their own.
    std::vector<Event> events;
    events.swap(ordered_);
    Dispatch(events);
    events.clear();
    if (ordered_.capacity() < events.capacity()) ordered_.swap(events);
}

void ContactReporter::OrderEvents() {
    ordered_.clear();
    // Each pair has one event at most: the manifolds' come in pair order, the others are put
    // in it here.
    candidates_.clear();
    for (size_t k = 0; k < pairEvents_.size(); ++k)
        candidates_.push_back({pairEvents_[k].key, 0, static_cast<int>(k), 0, true});
    SortByPair(candidates_, sortScratch_);
    size_t m = 0;
    for (const Candidate& c : candidates_) {
        Event& e = pairEvents_[static_cast<size_t>(c.manifold)];
        for (; m < events_.size() && events_[m].key < e.key; ++m)
            ordered_.push_back(std::move(events_[m]));
        ordered_.push_back(std::move(e));
    }
    for (; m < events_.size(); ++m) ordered_.push_back(std::move(events_[m]));
    events_.clear();
    pairEvents_.clear();
}

void ContactReporter::Dispatch(std::vector<Event>& events) {
    for (const Event& e : events) {
        Deliver(e, e.a, e.b, true);
        Deliver(e, e.b, e.a, false);
    }
}

bool ContactReporter::HearsStays(ColliderProxy& p) const {
    // A crowd keeps thousands of overlapping triggers: most of them on objects where no
    // component listens to stays, which then cost nothing. Nothing changes who listens while
    // the pairs are compared, so each collider is asked once a pass.
    if (p.staysAskedAt == passes_) return p.hearsStays;
    p.staysAskedAt = passes_;
    const GameObject& own = p.collider->gameObject();
    p.hearsStays = own.contactHooks() & kHookTriggerStay;
    if (!p.hearsStays) {
        const Rigidbody* rb = scene_.AttachedRigidbody(p);
        p.hearsStays =
            rb && &rb->gameObject() != &own && (rb->gameObject().contactHooks() & kHookTriggerStay);
    }
    return p.hearsStays;
}

Rigidbody* ContactReporter::BodyOf(const Collider& c) const {
    // A collider of this scene: the scene's last lookup answers, unless something changed.
    const auto* p = static_cast<const ColliderProxy*>(c.physicsHandle);
    return p && p->scene == &scene_ ? scene_.AttachedRigidbody(*p) : c.attachedRigidbody();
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
        collision.rigidbody = BodyOf(*o);
        collision.point = e.point;
        collision.normal = selfIsA ? e.normal : -e.normal;
        collision.relativeVelocity =
            selfIsA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
    }
    const unsigned char hook = HookOf(e.kind);
    GameObject* targets[2] = {&s->gameObject(), nullptr};
    Rigidbody* rb = BodyOf(*s);
    if (rb && &rb->gameObject() != &s->gameObject()) targets[1] = &rb->gameObject();
    for (GameObject* listener : targets) {
        if (!listener || !(listener->contactHooks() & hook)) continue;
        const Ref<GameObject> target = listener;
        size_t n = target->components().size();
        for (size_t i = 0; i < n; ++i) {
            // Earlier callbacks may have destroyed either side or changed the object.
            GameObject* go = target.get();
            Collider* otherNow = other.get();
            if (!go || !otherNow || i >= go->components().size()) break;
            Component* c = go->components()[i].get();
            if (!(c->contactHooks() & hook)) continue;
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
