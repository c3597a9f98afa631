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

    // After a step: compares what touches now with what touched after the previous step and
    // calls the hooks.
    void Report();
    // Forgets every pair of a collider that leaves the world, without any callback.
    void DropCollider(int colliderId);
    // Before a step, and during it: overlaps of trigger pairs tested outside Bullet's
    // manifolds, reported with the manifolds' touching points.
    void BeginStep() { overlaps_.clear(); }
    void NoteOverlap(ColliderProxy& a, ColliderProxy& b) { overlaps_.push_back({&a, &b}); }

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
    // A touching point found by Gather: the pair, its distance and where Bullet keeps it (or,
    // for a manifold of -1, the overlap noted at `point`).
    struct Candidate {
        uint64_t pair = 0;  // the ids a < b in one key that sorts as (a, b) does
        float distance = 0;
        int manifold = 0, point = 0;
        bool trigger = false;
    };
    struct Overlap {
        ColliderProxy* a = nullptr;
        ColliderProxy* b = nullptr;
    };
    struct Pair {
        int a = 0, b = 0;
        bool trigger = false;
        Ref<Collider> ca, cb;
    };
    struct Event {
        Kind kind;
        Ref<Collider> a, b;
        Vector3 point{0, 0, 0}, normal{0, 0, 0};  // normal from b towards a
        Vector3 velocityA{0, 0, 0}, velocityB{0, 0, 0};
    };

    // Whether a component on the collider's object or its rigid body's object listens to stays.
    bool HearsStays(ColliderProxy& p) const;
    // The rigid body a collider moves with, as a contact names it.
    Rigidbody* BodyOf(const Collider& c) const;
    // Drops the pairs of the colliders noted by DropCollider.
    void ForgetDropped();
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
    std::vector<Overlap> overlaps_;
    std::vector<Touch> touches_;
    std::vector<Pair> pairs_;  // sorted by (a, b)
    std::vector<Pair> next_;
    std::vector<Event> events_;
    uint64_t passes_ = 0;       // Report calls so far
    std::vector<int> dropped_;  // colliders gone since the last comparison
    static constexpr size_t kDropBatch = 4096;
};

}  // namespace hs::physics_detail
