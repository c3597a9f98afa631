// The physics frame and the ray casts of a crowded arena, through the engine's own components:
// 500 characters walking (kinematic bodies carrying a trigger capsule, moved by their own
// Update), 300 shots in flight (small dynamic spheres with continuous collision) and 200
// static boxes, spread over 300 x 300 units. Every contact is delivered to a component on
// both sides, as the games' pickups, gates and shots receive them. One frame is one fixed
// step (fixedDeltaTime = dt = 1/60), so a frame is one physics step.
#include <benchmark/benchmark.h>

#include <random>

#include "bench/alloc_counter.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "tests/support/test_component.h"

using namespace hs;

namespace {

constexpr float kHalfArena = 150;
constexpr float kDt = 1 / 60.f;

// Keeps the arena populated: whatever walks or flies off one side comes back on the other.
float Wrap(float v) {
    if (v > kHalfArena) return v - 2 * kHalfArena;
    if (v < -kHalfArena) return v + 2 * kHalfArena;
    return v;
}

struct BenchWalker : Component {
    Vector3 stride{0.05f, 0, 0.03f};  // per frame
    void Update() override {
        Vector3 p = transform().position() + stride;
        transform().SetPosition({Wrap(p.x), p.y, Wrap(p.z)});
    }
};

struct BenchShot : Component {
    void Update() override {
        const Vector3 p = transform().position();
        if (Wrap(p.x) != p.x || Wrap(p.z) != p.z)
            transform().SetPosition({Wrap(p.x), 1, Wrap(p.z)});
    }
};

struct BenchContacts : Component {
    static inline long delivered = 0;
    void OnTriggerEnter(Collider&) override { ++delivered; }
    void OnTriggerStay(Collider&) override { ++delivered; }
    void OnTriggerExit(Collider&) override { ++delivered; }
    void OnCollisionEnter(const Collision&) override { ++delivered; }
    void OnCollisionExit(const Collision&) override { ++delivered; }
};

}  // namespace

HS_TEST_COMPONENT_NAMED(BenchWalker, "BenchWalker") {}
HS_TEST_COMPONENT_NAMED(BenchShot, "BenchShot") {}
HS_TEST_COMPONENT_NAMED(BenchContacts, "BenchContacts") {}

namespace {

struct Arena {
    World w;
    std::mt19937 rng{1};
    std::uniform_real_distribution<float> u{-kHalfArena, kHalfArena};

    Arena() {
        w.time.fixedDeltaTime = kDt;
        for (int i = 0; i < 200; ++i) {
            GameObject* box = w.CreateGameObject("Box");
            box->transform().SetPosition({u(rng), 0, u(rng)});
            box->AddComponent<BoxCollider>()->size = {4, 4, 4};
            box->AddComponent<BenchContacts>();
        }
        for (int i = 0; i < 500; ++i) {
            GameObject* c = w.CreateGameObject("Character");
            c->transform().SetPosition({u(rng), 1, u(rng)});
            auto* rb = c->AddComponent<Rigidbody>();
            rb->isKinematic = true;
            rb->useGravity = false;
            auto* capsule = c->AddComponent<CapsuleCollider>();
            capsule->radius = 0.5f;
            capsule->height = 2;
            capsule->isTrigger = true;
            c->AddComponent<BenchWalker>();
            c->AddComponent<BenchContacts>();
        }
        for (int i = 0; i < 300; ++i) {
            GameObject* s = w.CreateGameObject("Shot");
            s->transform().SetPosition({u(rng), 1, u(rng)});
            auto* rb = s->AddComponent<Rigidbody>();
            rb->useGravity = false;
            rb->collisionDetectionMode = CollisionDetectionMode::Continuous;
            s->AddComponent<SphereCollider>()->radius = 0.1f;
            s->AddComponent<BenchShot>();
            s->AddComponent<BenchContacts>();
            rb->SetVelocity({u(rng) / 5, 0, u(rng) / 5});
        }
        for (int i = 0; i < 10; ++i) w.Step(kDt);  // starts, first contacts
    }
};

}  // namespace

static void BM_PhysicsFrame_500Characters300Shots200Boxes(benchmark::State& state) {
    Arena arena;
    const long before = BenchContacts::delivered;
    const long allocationsBefore = bench::AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        arena.w.Step(kDt);
        ++frames;
    }
    state.counters["contacts/frame"] =
        static_cast<double>(BenchContacts::delivered - before) / static_cast<double>(frames);
    // New pairs past Bullet's pools and contact lists growing to a new size.
    state.counters["allocs/frame"] =
        static_cast<double>(bench::AllocationCount() - allocationsBefore) /
        static_cast<double>(frames);
}
BENCHMARK(BM_PhysicsFrame_500Characters300Shots200Boxes)->Unit(benchmark::kMillisecond);

// Rays of up to ~21 units from random points of the arena at shot height, as the shooter's
// clear-shot and sight tests cast them.
static void BM_Raycast_10000Rays(benchmark::State& state) {
    Arena arena;
    long hits = 0, casts = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            const Vector3 from(arena.u(arena.rng), 1, arena.u(arena.rng));
            const Vector3 ray(arena.u(arena.rng) / 10, 0, arena.u(arena.rng) / 10);
            RaycastHit hit;
            hits += Physics::Raycast(arena.w, from, ray, &hit, glm::length(ray));
        }
        casts += 10000;
    }
    state.counters["hit %"] = 100.0 * static_cast<double>(hits) / static_cast<double>(casts);
}
BENCHMARK(BM_Raycast_10000Rays)->Unit(benchmark::kMillisecond);
