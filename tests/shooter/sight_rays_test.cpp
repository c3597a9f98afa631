// The enemy's sight casts only the rays an obstacle could stop. These tests hold the cone and
// the sight search to what casting every ray gives, on the fixture scene sight (a watcher with
// radius 10 and obstacles on layer 9) with more obstacles around it: a slab turned 30 degrees,
// and a fence just beyond the sight radius that hides targets whose colliders reach into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/render/mesh_filter.h"
#include "shooter/enemy.h"
#include "shooter/field_of_view.h"
#include "tests/shooter/sight_fixture.h"

using namespace hs;

namespace {

using sight_test::kFrame;
constexpr int kObstacleLayer = 9;

struct SightRays : sight_test::SightScene {
    void SetUp() override {
        SightScene::SetUp();
        if (HasFatalFailure()) return;
        Obstacle("Slab", {-5, 1, 5}, 30, {6, 4, 0.6f});
        Obstacle("Fence", {0, 1, 10.15f}, 0, {2, 4, 0.1f});
    }
    void Obstacle(const char* name, Vector3 at, float yaw, Vector3 size) {
        GameObject* go = w.CreateGameObject(name);
        go->layer = kObstacleLayer;
        go->transform().SetPosition(at);
        go->transform().SetRotation(Quat::Euler(0, yaw, 0));
        go->AddComponent<BoxCollider>()->size = size;
    }
    GameObject* Target(Vector3 at) {
        return w.Instantiate(Template{"Target", lib->LoadTemplate("Target")}, at, kIdentity);
    }
    void Place(Vector3 at, float yaw) {
        watcher->transform().SetPosition(at);
        watcher->transform().SetRotation(Quat::Euler(0, yaw, 0));
    }
};

// The cone with every ray cast: the drawing rule, on the public view casts.
std::vector<Vector3> ConeWithEveryRay(FieldOfView& f) {
    const int steps = Mathf::RoundToInt(f.viewAngle * f.meshResolution);
    const float stepAngle = f.viewAngle / static_cast<float>(steps);
    const float yaw = f.transform().eulerAngles().y;
    auto zero = [](const Vector3& v) { return v == Vector3(0, 0, 0); };
    std::vector<Vector3> points;
    ViewCastInfo previous;
    for (int i = 0; i <= steps; ++i) {
        const ViewCastInfo cast =
            f.ViewCast(yaw - f.viewAngle / 2 + stepAngle * static_cast<float>(i));
        if (i > 0 && (previous.hit != cast.hit ||
                      (previous.hit && cast.hit &&
                       std::fabs(previous.dst - cast.dst) > f.edgeDstThreshold))) {
            const EdgeInfo edge = f.FindEdge(previous, cast);
            if (!zero(edge.pointA)) points.push_back(edge.pointA);
            if (!zero(edge.pointB)) points.push_back(edge.pointB);
        }
        points.push_back(cast.point);
        previous = cast;
    }
    return points;
}

}  // namespace

TEST_F(SightRays, TheConeIsTheOneEveryRayCastWouldDraw) {
    fov->meshResolution = 1;
    fov->edgeDstThreshold = 0.5f;
    struct Pose {
        const char* name;
        Vector3 at;
        float yaw;
    };
    const Pose poses[] = {
        {"facing the wall", {0, 0, 0}, 0},
        {"the wall's end on the left", {0, 0, 0}, 90},
        {"the wall's east end, close", {12, 0, 5.5f}, 270},
        {"the wall from the north", {5.5f, 0, 9}, 180},
        {"along the wall's face, grazing it", {0, 0, 4.98f}, 90},
        {"the turned slab", {-5, 0, 0}, 0},
        {"the slab's corner, at a slant", {-1, 0, 2}, 300},
        {"walls near but behind", {5.5f, 0, 3}, 180},
        {"open ground", {-20, 0, -20}, 45},
    };
    for (const Pose& p : poses) {
        SCOPED_TRACE(p.name);
        Place(p.at, p.yaw);
        w.Step(kFrame);  // the late update draws the cone
        const std::vector<Vector3> expected = ConeWithEveryRay(*fov);
        const Mesh* mesh = fov->viewMesh();
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->vertices.size(), expected.size() + 1);
        const Transform& self = watcher->transform();
        for (size_t k = 0; k < expected.size(); ++k) {
            const Vector3 want =
                self.InverseTransformPoint(expected[k]) + Vector3(0, 0, fov->maskCutawayDst);
            EXPECT_LT(glm::length(mesh->vertices[k + 1] - want), 1e-4f) << "vertex " << k + 1;
        }
    }
}

TEST_F(SightRays, TheSearchSeesWhatAFullRayToEachTargetSees) {
    fov->viewAngle = 200;
    const Vector3 spots[] = {
        {-6, 0, 7},        // behind the slab
        {-4.3f, 0, 6.7f},  // just past its end
        {-4, 0, 2},        // in front of it
        {0, 0, 10.4f},     // beyond the radius, collider reaching in, behind the fence
        {1.5f, 0, 9.9f},   // beside the fence
        {4, 0, 8},         // behind the wall
        {0.5f, 0, 8},      // just past the wall's end
        {9, 0, -1},        // open ground, to the side
    };
    std::vector<GameObject*> targets;
    for (const Vector3& at : spots) targets.push_back(Target(at));
    w.Step(kFrame);  // everything in place before the search

    const Vector3 origin = watcher->transform().position();
    const Vector3 forward = watcher->transform().forward();
    std::vector<const GameObject*> expected;
    for (const GameObject* t : targets) {
        const Vector3 to = t->transform().position() - origin;
        const Vector3 dir = Vec::Normalized(to);
        if (Vec::Angle(forward, dir) < fov->viewAngle / 2 &&
            !Physics::Raycast(w, origin, dir, nullptr, glm::length(to), fov->obstacleMask))
            expected.push_back(t);
    }
    ASSERT_GE(expected.size(), 3u);
    ASSERT_LE(expected.size(), targets.size() - 3) << "some targets are hidden";

    for (int i = 0; i < 12; ++i) w.Step(kFrame);  // one search, at 0.2 s
    std::vector<const GameObject*> seen;
    for (const Ref<GameObject>& t : fov->visibleTargets) seen.push_back(t.get());
    std::sort(expected.begin(), expected.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(watcher->isInAttackMode());
}
