// The enemy's sight through the frame loop, on the fixture scene sight: a watcher at the
// origin facing +z (radius 10, 90 degrees, targets on layer 8, obstacles on layer 9) and a wall
// on layer 9 covering x 1..10, z 5..6. Who is seen and engaged, when an attack ends, and the
// cone mesh with its edges cut by the wall.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/mesh_filter.h"
#include "engine/scene/asset_library.h"
#include "shooter/allie_soldier.h"
#include "shooter/enemy.h"
#include "shooter/field_of_view.h"
#include "tests/shooter/sight_fixture.h"

using namespace hs;

namespace {

using sight_test::kFrame;

struct Sight : sight_test::SightScene {
    Enemy* Target(Vector3 at) {
        GameObject* go =
            w.Instantiate(Template{"Target", lib->LoadTemplate("Target")}, at, kIdentity);
        return go->GetComponent<Enemy>();
    }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i)
            w.Step(kFrame);
    }
    bool Sees(const GameObject& go) const {
        for (const Ref<GameObject>& t : fov->visibleTargets)
            if (t == &go) return true;
        return false;
    }
};

// The yaw of a local cone vertex, in degrees, and its distance, with the cut-away undone.
float YawOf(const Vector3& v, float cutaway) {
    return std::atan2(v.x, v.z - cutaway) * Mathf::Rad2Deg;
}
float DistanceOf(const Vector3& v, float cutaway) {
    return std::hypot(v.x, v.z - cutaway);
}

}  // namespace

TEST_F(Sight, OnlyCombatantsStrictlyInsideTheOpenConeAreSeenAndTheFirstIsEngaged) {
    struct Case {
        const char* name;
        float viewAngle;
        Vector3 at;
        bool seen;
    };
    const Case cases[] = {
        {"ahead", 90, {0, 0, 6}, true},
        {"just inside half the angle", 90, {3, 0, 3.2f}, true},
        {"just outside half the angle", 90, {3.2f, 0, 3}, false},
        {"exactly at half the angle", 180, {5, 0, 0}, false},
        {"a little inside that", 180, {5, 0, 0.2f}, true},
        {"behind", 90, {0, 0, -4}, false},
        {"beyond the radius", 90, {0, 0, 11.5f}, false},
        {"behind the wall", 90, {4, 0, 8}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fov->viewAngle = c.viewAngle;
        Enemy* t = Target(c.at);
        Run(0.25f);  // one search, at 0.2 s
        EXPECT_EQ(Sees(t->gameObject()), c.seen);
        EXPECT_EQ(watcher->isInAttackMode(), c.seen);
        if (c.seen) {
            EXPECT_EQ(watcher->AttackTarget.get(), &t->gameObject());
        }
        EXPECT_FALSE(Sees(watcher->gameObject())) << "never itself";
    }
}

TEST_F(Sight, OwnRecruitsInSightAreListedButNeverEngaged) {
    GameObject* go = w.Instantiate(Template{"FreeSoldier", lib->LoadTemplate("FreeSoldier")},
                                   {0, 0, 5}, kIdentity);
    go->tag = "Partner";
    auto* recruit = go->GetComponent<AllieSoldier>();
    recruit->SetEnabled(false);
    w.Step(kFrame);
    recruit->Parent = &watcher->gameObject();
    watcher->Allies.push_back(AllieSoldierInfo{&watcher->gameObject(), go, recruit});
    Run(0.25f);
    EXPECT_TRUE(Sees(*go));
    EXPECT_FALSE(watcher->isInAttackMode());
}

TEST_F(Sight, ATargetThatLeavesTheConeEndsTheAttackAtTheNextSearch) {
    Enemy* t = Target({0, 0, 6});
    Run(0.25f);
    ASSERT_TRUE(watcher->isInAttackMode());
    t->transform().SetPosition({0, 0, -6});  // behind the watcher
    int frames = 0;
    while (watcher->isInAttackMode() && frames < 60) {
        w.Step(kFrame);
        ++frames;
    }
    EXPECT_FALSE(watcher->isInAttackMode());
    EXPECT_GE(frames, 8) << "not before the next search";
    EXPECT_LE(frames, 13) << "at the next search, 0.2 s after the last";
    EXPECT_TRUE(fov->visibleTargets.empty());
}

TEST_F(Sight, TheConeIsAFanCutByTheWallWithItsEdgeRefinedAndItsBuffersReused) {
    w.Step(kFrame);
    const Mesh* mesh = fov->viewMesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->name, "View Mesh");
    // 90 degrees at 0.1 rays per degree: 9 steps of 10 degrees, rays at -45, -35, ..., 45.
    // The wall's corner (1, 6) is at atan(1/6) = 9.46 degrees: every ray beyond it ends on the
    // wall (its side at x = 1 or its face at z = 5), so the open ray at 5 and the blocked one at
    // 15 bracket the edge. With 4 bisections the two edge points lie within 10/16 degrees of
    // it, one on each side.
    const float cut = fov->maskCutawayDst;
    ASSERT_EQ(mesh->vertices.size(), 1u + 10u + 2u);
    EXPECT_EQ(mesh->vertices[0], Vector3(0, 0, 0));
    const float edge = std::atan(1.0f / 6) * Mathf::Rad2Deg;
    const float rays[] = {-45, -35, -25, -15, -5, 5, 1000, 1000, 15, 25, 35, 45};
    auto onWall = [cut](const Vector3& v) {
        return v.x >= 1 - 1e-2f && v.z - cut >= 5 - 1e-2f && v.z - cut <= 6 + 1e-2f &&
               (std::fabs(v.x - 1) < 1e-2f || std::fabs(v.z - cut - 5) < 1e-2f);
    };
    for (size_t k = 1; k < mesh->vertices.size(); ++k) {
        SCOPED_TRACE(k);
        const Vector3& v = mesh->vertices[k];
        EXPECT_NEAR(v.y, 0, 1e-4f);
        const float yaw = YawOf(v, cut);
        const float dst = DistanceOf(v, cut);
        if (k == 7) {  // last open point before the edge
            EXPECT_LE(yaw, edge + 1e-3f);
            EXPECT_GE(yaw, edge - 0.625f);
            EXPECT_NEAR(dst, 10, 1e-3f);
        } else if (k == 8) {  // first point on the wall
            EXPECT_GE(yaw, edge - 1e-3f);
            EXPECT_LE(yaw, edge + 0.625f);
            EXPECT_TRUE(onWall(v)) << v.x << ", " << v.z;
        } else {
            EXPECT_NEAR(yaw, rays[k - 1], 1e-2f);
            if (rays[k - 1] > 10) {
                EXPECT_TRUE(onWall(v)) << v.x << ", " << v.z;
            } else {
                EXPECT_NEAR(dst, 10, 1e-3f);
            }
        }
    }
    ASSERT_EQ(mesh->triangles.size(), 3u * 11u);
    for (size_t k = 0; k < 11; ++k) {
        EXPECT_EQ(mesh->triangles[3 * k], 0);
        EXPECT_EQ(mesh->triangles[3 * k + 1], static_cast<int>(k + 1));
        EXPECT_EQ(mesh->triangles[3 * k + 2], static_cast<int>(k + 2));
    }
    EXPECT_EQ(mesh->normals.size(), mesh->vertices.size());

    // Rebuilt every frame into the same buffers; turning away from the wall opens the fan.
    const Vector3* vertices = mesh->vertices.data();
    const int* triangles = mesh->triangles.data();
    watcher->transform().SetEulerAngles({0, -90, 0});
    for (int i = 0; i < 5; ++i) w.Step(kFrame);
    EXPECT_EQ(mesh->vertices.size(), 11u);
    EXPECT_EQ(mesh->vertices.data(), vertices);
    EXPECT_EQ(mesh->triangles.data(), triangles);
    for (size_t k = 1; k < mesh->vertices.size(); ++k) {
        EXPECT_NEAR(DistanceOf(mesh->vertices[k], cut), 10, 1e-3f);
        EXPECT_NEAR(YawOf(mesh->vertices[k], cut), -45 + 10.0f * (k - 1), 1e-2f) << "local yaw";
    }
}
