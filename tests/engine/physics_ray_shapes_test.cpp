// Ray casts against turned, scaled spheres, boxes and capsules (and a body made of several):
// hundreds of rays from all sides, each checked against the shape's own geometry. A hit lies on
// the surface with an outward normal and nothing of the shape before it; a miss passes the shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "engine/engine.h"
#include "engine/physics/physics.h"

using namespace hs;

namespace {

// Signed distance from a world point to the shape: negative inside.
using Distance = std::function<float(Vector3)>;

float BoxDistance(Vector3 p, Vector3 half) {
    const Vector3 q = glm::abs(p) - half;
    return glm::length(glm::max(q, Vector3(0))) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.f);
}

float CapsuleDistance(Vector3 p, int axis, float radius, float halfLine) {
    Vector3 nearest(0);
    nearest[axis] = std::clamp(p[axis], -halfLine, halfLine);
    return glm::length(p - nearest) - radius;
}

// The point in the frame of `t` (unscaled: the shapes below carry their scale themselves).
Vector3 Local(const Transform& t, Vector3 p) {
    return glm::inverse(t.rotation()) * (p - t.position());
}

struct Shape {
    std::string name;
    std::function<void(World&)> build;
    std::function<float(World&, Vector3)> distance;
};

GameObject* Placed(World& w, Vector3 at, Vector3 euler, Vector3 scale) {
    GameObject* go = w.CreateGameObject("target");
    go->transform().SetPosition(at);
    go->transform().SetEulerAngles(euler);
    go->transform().SetLocalScale(scale);
    return go;
}

const Transform& Target(World& w) {
    return w.Find("target")->transform();
}

std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    shapes.push_back(
        {"sphere scaled 2",
         [](World& w) {
             Placed(w, {0, 1, 0}, {0, 0, 0}, {2, 2, 2})->AddComponent<SphereCollider>()->radius =
                 1.5f;
         },
         [](World& w, Vector3 p) { return glm::length(Local(Target(w), p)) - 3.0f; }});
    shapes.push_back({"turned box scaled unevenly",
                      [](World& w) {
                          Placed(w, {1, 0, -1}, {20, 35, 10}, {1, 0.5f, 2})
                              ->AddComponent<BoxCollider>()
                              ->size = {2, 4, 6};
                      },
                      [](World& w, Vector3 p) {
                          return BoxDistance(Local(Target(w), p), {1, 1, 6});
                      }});
    for (int axis = 0; axis < 3; ++axis)
        shapes.push_back(
            {"turned capsule along axis " + std::to_string(axis),
             [axis](World& w) {
                 auto* c =
                     Placed(w, {0, 2, 1}, {0, 30, 45}, {1, 1, 1})->AddComponent<CapsuleCollider>();
                 c->radius = 0.75f;
                 c->height = 4;
                 c->direction = axis;
             },
             [axis](World& w, Vector3 p) {
                 return CapsuleDistance(Local(Target(w), p), axis, 0.75f, 1.25f);
             }});
    // A moving body made of a box and a sphere on a child: one Bullet object of two shapes.
    shapes.push_back({"body of a box and a sphere",
                      [](World& w) {
                          GameObject* body = Placed(w, {0, 0, 0}, {0, 45, 0}, {1, 1, 1});
                          body->AddComponent<Rigidbody>()->isKinematic = true;
                          body->AddComponent<BoxCollider>()->size = {2, 2, 2};
                          GameObject* head = w.CreateGameObject("head", &body->transform());
                          head->transform().SetLocalPosition({0, 2, 0});
                          head->AddComponent<SphereCollider>()->radius = 1;
                      },
                      [](World& w, Vector3 p) {
                          const Vector3 local = Local(Target(w), p);
                          return std::min(BoxDistance(local, {1, 1, 1}),
                                          glm::length(local - Vector3(0, 2, 0)) - 1.0f);
                      }});
    return shapes;
}

}  // namespace

TEST(PhysicsRayShapes, HitsLieOnTheSurfaceFacingTheRayAndMissesPassTheShape) {
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        World w;
        shape.build(w);
        w.Step(0.02f);
        auto inside = [&](Vector3 p) { return shape.distance(w, p); };
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> unit(-1, 1);
        int hits = 0, misses = 0;
        for (int i = 0; i < 400; ++i) {
            // From 12 units off in any direction, towards a point near the shape.
            Vector3 from = glm::normalize(Vector3(unit(rng), unit(rng), unit(rng))) * 12.0f;
            const Vector3 aim(3 * unit(rng), 3 * unit(rng), 3 * unit(rng));
            const Vector3 dir = glm::normalize(aim - from);
            RaycastHit hit;
            if (Physics::Raycast(w, from, dir, &hit, 30)) {
                ++hits;
                ASSERT_NEAR(shape.distance(w, hit.point), 0, 2e-3f) << "ray " << i;
                EXPECT_NEAR(glm::length(hit.normal), 1, 1e-3f);
                EXPECT_LT(glm::dot(hit.normal, dir), 0) << "ray " << i;
                EXPECT_GT(inside(hit.point + 0.01f * hit.normal), 0) << "ray " << i;
                for (int k = 0; k < 200; ++k)
                    ASSERT_GT(inside(from + dir * (hit.distance * k / 200.0f)), -1e-3f)
                        << "ray " << i << " passed through the shape before its hit";
            } else {
                ++misses;
                for (int k = 0; k <= 600; ++k)
                    ASSERT_GT(inside(from + dir * (30.0f * k / 600.0f)), -1e-3f)
                        << "ray " << i << " went through the shape without a hit";
            }
        }
        // Both kinds occur often enough to mean something.
        EXPECT_GT(hits, 40);
        EXPECT_GT(misses, 40);
    }
}

// An eye on the surface of its own body (a first-person camera at the edge of the soldier's
// capsule, a muzzle on a box) looks past that body to what stands beyond it.
TEST(PhysicsRayShapes, ARayStartingOnAShapesSurfaceDoesNotHitThatShape) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> shape;
        Vector3 eye;
    };
    const Case cases[] = {
        {"capsule cap",
         [](GameObject& go) {
             auto* c = go.AddComponent<CapsuleCollider>();
             c->radius = 0.5f;
             c->height = 2;
             c->center = {0, 1, 0};
         },
         {0, 1.8f, -0.4f}},
        {"sphere",
         [](GameObject& go) { go.AddComponent<SphereCollider>()->radius = 0.5f; },
         {0.3f, 0, -0.4f}},
        {"box face", [](GameObject& go) { go.AddComponent<BoxCollider>(); }, {0.2f, 0.1f, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        c.shape(*w.CreateGameObject("body"));
        GameObject* wall = w.CreateGameObject("wall");
        wall->transform().SetPosition({0, 1, 5});
        wall->AddComponent<BoxCollider>()->size = {6, 6, 0.4f};
        w.Step(0.02f);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(w, c.eye, {0, 0, 1}, &hit, 10));
        EXPECT_EQ(hit.gameObject(), wall);
        EXPECT_NEAR(hit.distance, 4.8f - c.eye.z, 1e-3f);
    }
}
