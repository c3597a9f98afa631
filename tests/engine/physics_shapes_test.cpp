// Collider shapes: mesh colliders, scale, and the world triangles the navigation bake reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_filter.h"

using namespace hs;

TEST(PhysicsShapes, MeshColliderFromAPrimitiveIsSolidFromItsFrontSide) {
    World w;
    GameObject* floor = w.CreateGameObject("floor");
    floor->transform().SetLocalScale({2, 1, 2});  // the 10 x 10 plane becomes 20 x 20
    floor->AddComponent<MeshCollider>()->mesh = "Plane";
    RaycastHit hit;
    // The scaled plane ends at 10 on each side. A ray at x 9, z -9 is inside the corner, and the
    // one at x 11 passes the edge.
    ASSERT_TRUE(Physics::Raycast(w, {9, 5, -9}, {0, -1, 0}, &hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(w, {11, 5, 0}, {0, -1, 0}));
    EXPECT_FALSE(Physics::Raycast(w, {0, -5, 0}, {0, 1, 0}));  // from behind

    GameObject* ball = w.CreateGameObject("ball");
    ball->transform().SetPosition({3, 2, 3});
    ball->AddComponent<SphereCollider>();
    ball->AddComponent<Rigidbody>();
    // 100 steps of 0.02 are two seconds, time for the ball to drop 1.5 units and settle. Its
    // centre then rests one radius, 0.5, above the floor.
    for (int i = 0; i < 100; ++i) w.Step(0.02f);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
}

TEST(PhysicsShapes, MeshColliderTakesTheMeshFilterMeshOnceItIsFilled) {
    World w;
    GameObject* block = w.CreateGameObject("block");
    block->transform().SetPosition({0, 0, 5});
    // The collider is given no mesh name, so its shape has to come from the MeshFilter on the same
    // object.
    block->AddComponent<MeshCollider>();
    auto* filter = block->AddComponent<MeshFilter>();  // a mesh built in code, later
    w.Step(0.02f);
    EXPECT_FALSE(Physics::Raycast(w, {0, 0, 0}, {0, 0, 1}));
    filter->mesh = *Mesh::Primitive("Cube");
    // The filter was filled after both components were added; this Step lets the collider pick the
    // mesh up.
    w.Step(0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(w, {0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // A filter naming a primitive serves before it wakes (navigation bakes then).
    GameObject* rock = w.CreateGameObject("rock");
    // Switched off before the components are added, so neither of them wakes and the triangles
    // must be found from the primitive's name alone.
    rock->SetActive(false);
    rock->AddComponent<MeshCollider>();
    rock->AddComponent<MeshFilter>()->primitive = "Cube";
    std::vector<Vector3> tris;
    rock->GetComponent<MeshCollider>()->GetWorldTriangles(tris);
    // A cube has 6 faces of 2 triangles, and each triangle is stored as 3 points: 12 * 3 = 36.
    EXPECT_EQ(tris.size(), 36u);
}

TEST(PhysicsShapes, UnknownMeshNameIsReportedAndCollidesWithNothing) {
    World w;
    std::vector<std::string> errors;
    w.log().AddSink([&](LogLevel level, const std::string& text) {
        if (level == LogLevel::Error) errors.push_back(text);
    });
    GameObject* go = w.CreateGameObject("rock");
    // There is neither a mesh name nor a MeshFilter to fall back on, so adding the collider
    // already logs one error, which must name the object.
    auto* mc = go->AddComponent<MeshCollider>();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("rock"), std::string::npos) << errors[0];
    mc->mesh = "Boulder";
    // Switching the collider off and on makes it look up the mesh again under the new name. That
    // must add exactly one error, quoting the name.
    mc->SetEnabled(false);
    mc->SetEnabled(true);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("\"Boulder\""), std::string::npos) << errors[1];
    EXPECT_FALSE(Physics::Raycast(w, {0, 5, 0}, {0, -1, 0}));
    std::vector<Vector3> tris;
    mc->GetWorldTriangles(tris);
    // A collider without a usable mesh leaves the list empty, so a caller collecting triangles
    // gets nothing from it.
    EXPECT_TRUE(tris.empty());
}

TEST(PhysicsShapes, WorldTrianglesFollowTheTransformFaceOutwardAndNeedNoWaking) {
    World w;
    GameObject* parent = w.CreateGameObject("parent");
    parent->SetActive(false);  // its colliders never wake, as during a navigation bake
    parent->transform().SetPosition({1, 2, 3});
    // A quarter turn about y sends local z to world +x, so lengths along the parent's z show up
    // along x in the bounds below.
    parent->transform().SetEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({1, 1, 2});
    struct Case {
        const char* name;
        Collider* collider;
        size_t minTriangles;
    };
    auto* box = parent->AddComponent<BoxCollider>();
    box->size = {2, 1, 4};
    box->center = {0, 1, 0};
    auto* sphere = parent->AddComponent<SphereCollider>();
    auto* capsule = parent->AddComponent<CapsuleCollider>();
    capsule->direction = 2;
    // Twelve is what a box needs, two triangles for each of six faces. For the round shapes 20 is
    // just a lower bound, leaving the fineness of the mesh free.
    const Case cases[] = {{"box", box, 12}, {"sphere", sphere, 20}, {"capsule", capsule, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vector3> tris;
        c.collider->GetWorldTriangles(tris);
        ASSERT_GE(tris.size(), c.minTriangles * 3);
        ASSERT_EQ(tris.size() % 3, 0u);
        Vector3 lo, hi;
        c.collider->GetWorldBounds(lo, hi);
        Vector3 mid = (lo + hi) * 0.5f;
        for (size_t i = 0; i < tris.size(); i += 3) {
            // The cross product gives the side the winding faces. These shapes are convex and
            // centred in their bounds, so an outward normal points away from the middle and the
            // dot product is positive. A triangle with no area would give 0 and fail.
            Vector3 n = glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]);
            Vector3 centroid = (tris[i] + tris[i + 1] + tris[i + 2]) / 3.0f;
            EXPECT_GT(glm::dot(n, centroid - mid), 0) << "triangle " << i / 3;
            for (int k = 0; k < 3; ++k) {
                // The small margin allows for rounding, as the points and the bounds may be
                // computed along different paths.
                EXPECT_TRUE(glm::all(glm::greaterThanEqual(tris[i + k], lo - 1e-4f)));
                EXPECT_TRUE(glm::all(glm::lessThanEqual(tris[i + k], hi + 1e-4f)));
            }
        }
    }
    // The box: 2 wide, 1 high, 4 * 2 deep along the parent's z, which now points along +x.
    Vector3 lo, hi;
    // The centre is lifted by 1 to y 3. Half the depth is 4 * 2 / 2 = 4, so x runs from -3 to 5, y
    // from 2.5 to 3.5 and z from 2 to 4.
    box->GetWorldBounds(lo, hi);
    EXPECT_NEAR(lo.x, 1 - 4, 1e-4f);
    EXPECT_NEAR(hi.x, 1 + 4, 1e-4f);
    EXPECT_NEAR(lo.y, 2 + 0.5f, 1e-4f);
    EXPECT_NEAR(hi.y, 2 + 1.5f, 1e-4f);
    EXPECT_NEAR(lo.z, 3 - 1, 1e-4f);
    EXPECT_NEAR(hi.z, 3 + 1, 1e-4f);
    // The capsule lies along the parent's z (world x), scaled to 4 long.
    capsule->GetWorldBounds(lo, hi);
    EXPECT_NEAR(hi.x - lo.x, 4, 1e-4f);
    // The z scale stretches only the length; the thickness across y stays at 1.
    EXPECT_NEAR(hi.y - lo.y, 1, 1e-4f);
}
