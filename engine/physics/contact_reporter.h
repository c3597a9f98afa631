#pragma once
// Turns the physics world's touching pairs into trigger and collision callbacks, once per
// step, in a fixed order. Internal to the physics system (see contact_reporter.cpp).
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace hs {
class Collider;
class Rigidbody;
}  // namespace hs

namespace hs::physics_detail {

struct SceneImpl;
struct ColliderProxy;

class ContactReporter {
  public:
    explicit ContactReporter(SceneImpl& scene) : scene_(scene) {}

    // Before a step.
    void BeginStep();
    // After a step: compares what touches now with what touched after the previous step and
    // calls the hooks.
    void Report();
    // Forgets every pair of a collider that leaves the world, without any callback.
    void DropCollider(int colliderId);
    // During a step, for a trigger pair tested outside Bullet's manifolds: whether its shapes
    // overlap and whether it counted as touching before. Answers whether it counts as touching
    // now; its enter, stay or exit is reported with the step's other contacts.
    bool TriggerPairTested(ColliderProxy& a, ColliderProxy& b, bool overlapping, bool touched);
    // Such a touching pair left Bullet's pair cache: it carries on when the two are found
    // touching again by the next report, else it ends there.
    void PairLost(ColliderProxy& a, ColliderProxy& b);

    enum class Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

  private:
    struct Touch {
        int a = 0, b = 0;  // collider instance ids, a < b
        ColliderProxy* pa = nullptr;
        ColliderProxy* pb = nullptr;
        bool trigger = false;
        Vector3 point{0, 0, 0};
        Vector3 normal{0, 0, 0};  // from b towards a
        Vector3 velocityA{0, 0, 0}, velocityB{0, 0, 0};
    };
    // A touching point found by Gather: the pair, its distance and where Bullet keeps it (also
    // used to put events in pair order, with `manifold` the event's place).
    struct Candidate {
        uint64_t pair = 0;  // the ids a < b in one key that sorts as (a, b) does
        float distance = 0;
        int manifold = 0, point = 0;
        bool trigger = false;
    };
    struct Pair {
        int a = 0, b = 0;
        bool trigger = false;
        Ref<Collider> ca, cb;
        // A trigger pair that has moved out of Bullet's manifolds: it touches on elsewhere.
        bool handedOver = false;
    };
    // A touching pair whose Bullet pair went since the last report.
    struct LostPair {
        uint64_t key = 0;
        Pair pair;
        bool settled = false;  // found again, or replaced by a touch of another kind
    };
    struct Event {
        Kind kind;
        Ref<Collider> a, b;
        uint64_t key = 0;
        Vector3 point{0, 0, 0}, normal{0, 0, 0};  // normal from b towards a
        Vector3 velocityA{0, 0, 0}, velocityB{0, 0, 0};
    };

    // Whether a component on the collider's object or its rigid body's object listens to stays.
    bool HearsStays(ColliderProxy& p) const;
    // The rigid body a collider moves with, as a contact names it.
    Rigidbody* BodyOf(const Collider& c) const;
    // Drops the pairs of the colliders noted by DropCollider.
    void ForgetDropped();
    bool Dropped(int id);
    // Whether a pair found touching anew carries on from a touch already reported: one that
    // lost its Bullet pair, or (`fromManifolds`) one of Bullet's manifolds at the last report.
    // The record found is settled either way; a touch of the other kind (trigger or solid)
    // does not carry on.
    bool CarriesOn(uint64_t key, int a, int b, bool trigger, bool fromManifolds);
    LostPair* FindLost(uint64_t key);
    // The events of the manifolds' pairs (in pair order) and of the others, in one pair order.
    void OrderEvents();
    void Gather();
    // Orders by pair key, keeping the order of equal keys.
    static void SortByPair(std::vector<Candidate>& items, std::vector<Candidate>& scratch);
    // A touch of the two, the one with the lower id first.
    static Touch Ordered(ColliderProxy* p0, ColliderProxy* p1, bool trigger);
    // Whether the pair reports now (and whether as triggers): neither side is gone and the
    // pair's layers and bodies allow it.
    bool Reportable(ColliderProxy& a, ColliderProxy& b, bool& trigger) const;
    bool ExitStillReportable(const Pair& p) const;
    void Dispatch(std::vector<Event>& events);
    void Deliver(const Event& e, const Ref<Collider>& self, const Ref<Collider>& other,
                 bool selfIsA);

    SceneImpl& scene_;
    std::vector<Candidate> candidates_, sortScratch_;
    std::vector<Touch> touches_;
    // Touching pairs of Bullet's manifolds, sorted by (a, b). The trigger pairs tested outside
    // them remember it in Bullet's pairs, and only their changes come here.
    std::vector<Pair> pairs_;
    std::vector<Pair> next_;
    std::vector<LostPair> lost_;
    size_t lostSorted_ = 0;  // lost_ is in key order up to here
    std::vector<Event> events_, pairEvents_, ordered_;
    uint64_t passes_ = 0;       // steps so far
    std::vector<int> dropped_;  // colliders gone since the last comparison
    size_t droppedSorted_ = 0;
    static constexpr size_t kDropBatch = 4096;
};

}  // namespace hs::physics_detail
