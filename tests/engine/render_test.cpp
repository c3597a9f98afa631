// Rendering data: per-object materials, outlines, line and trail renderers, particle effect
// playback, cameras and primitive meshes, through the world loop and scene files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/render.h"
#include "engine/scene/asset_library.h"
#include "tests/engine/scene_test_support.h"

using namespace hs;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The frame length for the whole file; the frame counts expected below follow from 60 steps a
// second.
constexpr float kDt = 1 / 60.f;

std::string Fixture(const std::string& file) {
    return std::string(HS_TEST_DATA) + "/render/" + file;
}

void RunFor(World& w, float seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame: 0.6 s gives 36 steps even if the
    // division lands just under 36.
    for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) w.Step(kDt);
}

std::vector<std::string> Names(const std::vector<Material>& materials) {
    std::vector<std::string> out;
    for (const Material& m : materials) out.push_back(m.name);
    return out;
}

// What the soldiers do on start: their model materials without the outline's.
std::vector<Material> ModelMaterials(const Renderer& r) {
    std::vector<Material> out;
    // Materials are copied out in their order, so an index into the result matches the renderer's
    // as long as no outline material comes before it.
    for (const Material& m : r.materials) {
        std::string lower = m.name;
        // The lambda takes unsigned char because std::tolower is undefined for negative values,
        // which a plain char may hold.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        if (lower.find("outline") == std::string::npos) out.push_back(m);
    }
    return out;
}

void ExpectColor(const Color& actual, const Color& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << "channel " << i;
}

// Loads soldiers.json into a fresh World for each test and gathers logged errors. The sink is
// added before the load, so errors from loading and from the first frame land in the same list as
// those from the test body.
struct RenderScene : ::testing::Test {
    World w;
    std::vector<std::string> errors;
    void SetUp() override {
        w.log().AddSink([this](LogLevel level, const std::string& text) {
            if (level == LogLevel::Error) errors.push_back(text);
        });
        w.SetSceneSource(AssetLibrary::SingleScene(std::string(HS_TEST_DATA) + "/render",
                                                   Fixture("soldiers.json")));
        w.LoadSceneNow(0);
        // One frame runs before the test body, so tests see objects that have already been through
        // the world loop.
        w.Step(kDt);
    }
    // Finds the child named Body by path, for example "Blue/Body". The reference is to the
    // component itself, so it stays good while its materials list grows and shrinks.
    SkinnedMeshRenderer& Body(const char* soldier) {
        auto* r = w.Find(std::string(soldier) + "/Body")->GetComponent<SkinnedMeshRenderer>();
        EXPECT_NE(r, nullptr);
        return *r;
    }
};

}  // namespace

TEST_F(RenderScene, EachObjectHoldsItsOwnMaterialCopies) {
    SkinnedMeshRenderer& blue = Body("Blue");
    SkinnedMeshRenderer& red = Body("Red");
    EXPECT_EQ(red.mesh, "Capsule");
    ASSERT_THAT(Names(red.materials), ElementsAre("White", "Red"));
    ExpectColor(red.materials[0].color, Colors::white);  // a bare name is a white material
    ExpectColor(red.materials[1].color, Colors::red);    // [r, g, b] is opaque

    // A hit flash on one soldier leaves the other's identically named material alone.
    blue.material().color = Color(255, 0, 0, 1);
    // material() gives access to the first entry of materials, not to a copy, and 255 is kept as
    // it is rather than clamped to 1.
    ExpectColor(blue.materials[0].color, Color(255, 0, 0, 1));
    ExpectColor(red.materials[0].color, Colors::white);

    // Copies taken by game code are independent of the renderer's.
    std::vector<Material> saved = ModelMaterials(red);
    red.materials[1].color = Colors::green;
    ExpectColor(saved[1].color, Colors::red);
}

TEST_F(RenderScene, NamedColoursAndTheMainColourAlias) {
    // Held by reference into the renderer's list, so the colours set below also show up in the
    // dump at the end.
    Material& blue = Body("Blue").materials[1];
    EXPECT_TRUE(blue.HasColor("_EmissionColor"));
    ExpectColor(blue.GetColor("_EmissionColor"), Color(0, 0, 0.5f, 1));
    EXPECT_TRUE(blue.HasColor("_Color"));
    // "_Color" names the main colour field: reading it gives color, and setting it writes color
    // without adding an entry to the colors map.
    ExpectColor(blue.GetColor("_Color"), Colors::blue);

    blue.SetColor("_Color", Colors::yellow);
    ExpectColor(blue.color, Colors::yellow);
    EXPECT_FALSE(blue.colors.count("_Color")) << "the alias is not a second colour";
    blue.SetColor("_OutlineColor", Colors::green);
    ExpectColor(blue.GetColor("_OutlineColor"), Colors::green);
    EXPECT_FALSE(blue.HasColor("_RimColor"));
    // Asking for a colour the material lacks gives clear, so HasColor is needed to tell a missing
    // colour from one that is really clear.
    ExpectColor(blue.GetColor("_RimColor"), Colors::clear);

    // Dumps and watches see the named colours.
    const FieldInfo* field = Registry::Of<SkinnedMeshRenderer>().FindField("materials");
    ASSERT_NE(field, nullptr);
    // The dump goes through the registry's field description and reads the live component. Index 1
    // is the Blue material, and "_OutlineColor" appears because it was set a few lines earlier.
    Json dumped = field->dump(Body("Blue"));
    EXPECT_EQ(dumped[1]["name"], "Blue");
    EXPECT_EQ(dumped[1]["colors"]["_EmissionColor"], Json::parse("[0, 0, 0.5, 1]"));
    EXPECT_EQ(dumped[1]["colors"]["_OutlineColor"], Json::parse("[0, 1, 0, 1]"));
}

TEST_F(RenderScene, OutlineAppendsItsTwoMaterialsWhileEnabled) {
    SkinnedMeshRenderer& blue = Body("Blue");
    Outline* outline = w.Find("Blue")->GetComponent<Outline>();
    ASSERT_NE(outline, nullptr);
    EXPECT_FLOAT_EQ(outline->OutlineWidth, 3);
    // The outline's two materials follow the model's own, which keep indices 0 and 1; the fill is
    // therefore at index 3.
    ASSERT_THAT(Names(blue.materials),
                ElementsAre("White", "Blue", "OutlineMask (Instance)", "OutlineFill (Instance)"));
    ExpectColor(blue.materials[3].color, Colors::black);
    EXPECT_THAT(Names(ModelMaterials(blue)), ElementsAre("White", "Blue"));
    EXPECT_TRUE(w.Find("Blue/AimLine")->GetComponent<LineRenderer>()->materials.empty())
        << "lines are not part of the model";
    EXPECT_EQ(Body("Red").materials.size(), 2u);

    // No Step runs between these switches and their checks, so the materials must be added and
    // removed within the calls themselves. Deactivating the whole object has the same effect as
    // disabling the component.
    outline->SetEnabled(false);
    EXPECT_THAT(Names(blue.materials), ElementsAre("White", "Blue"));
    outline->SetEnabled(true);
    EXPECT_EQ(blue.materials.size(), 4u);
    GameObject* soldier = w.Find("Blue");
    soldier->SetActive(false);
    EXPECT_EQ(blue.materials.size(), 2u);
    soldier->SetActive(true);
    w.Destroy(outline);
    // Destroy takes effect during the frame, so the materials are checked after a Step, unlike
    // after SetEnabled.
    w.Step(kDt);
    EXPECT_THAT(Names(blue.materials), ElementsAre("White", "Blue"));
}

TEST_F(RenderScene, LineRendererPoints) {
    LineRenderer& line = *w.Find("Blue/AimLine")->GetComponent<LineRenderer>();
    ASSERT_EQ(line.positionCount(), 2);
    EXPECT_EQ(line.GetPosition(1), Vector3(0, 1, 5));
    EXPECT_FLOAT_EQ(line.widthMultiplier, 0.2f);
    EXPECT_TRUE(line.useWorldSpace);

    // Count 0 then the full count, as a path predictor does: new points start at the origin.
    line.SetPositionCount(0);
    line.SetPositionCount(3);
    EXPECT_EQ(line.GetPosition(2), Vector3(0, 0, 0));
    line.SetPosition(2, Vector3(1, 2, 3));
    EXPECT_EQ(line.GetPosition(2), Vector3(1, 2, 3));

    // There is room for three points by now. Dropping to two and going back to three must reuse
    // it, which the unchanged data pointer proves.
    const Vector3* storage = line.positions.data();
    line.SetPositions({{1, 0, 0}, {2, 0, 0}});
    line.SetPositionCount(3);
    EXPECT_EQ(line.positionCount(), 3);
    EXPECT_EQ(line.positions.data(), storage) << "no new storage while the count does not grow";

    // The list must still be empty here, so that the two errors counted below come from the two
    // bad indices alone.
    EXPECT_TRUE(errors.empty());
    // Valid indices are 0 to 2. A write outside them is logged and dropped without growing the
    // line; a read outside them is logged and gives the origin.
    line.SetPosition(3, Vector3(9, 9, 9));
    EXPECT_EQ(line.GetPosition(-1), Vector3(0, 0, 0));
    EXPECT_EQ(line.positionCount(), 3);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0], HasSubstr("Blue/AimLine"));
    EXPECT_THAT(errors[0], HasSubstr("index 3"));
}

TEST_F(RenderScene, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    Camera* main = Camera::main(w);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->gameObject().name, "Main Camera");

    w.Find("OffCamera")->GetComponent<Camera>()->SetEnabled(true);
    // OffCamera takes over although the other camera is still enabled: with two candidates the
    // first one wins.
    EXPECT_EQ(Camera::main(w)->gameObject().name, "OffCamera");
    w.Find("OffCamera")->SetActive(false);
    // A camera on an inactive object does not count, even though the component itself is still
    // enabled.
    EXPECT_EQ(Camera::main(w), main);
    w.Destroy(main->gameObject().GetComponent<Camera>());
    // The camera is gone after this Step, so main is not used again.
    w.Step(kDt);
    EXPECT_EQ(Camera::main(w), nullptr);
    w.Step(kDt);  // the dead handle is swept
    EXPECT_EQ(Camera::main(w), nullptr);
}

TEST_F(RenderScene, CameraProjectsAlongItsForward) {
    Camera& cam = *Camera::main(w);
    const float aspect = 9.0f / 16.0f;
    // The camera stands at (0, 1, -10) looking along +z. Viewport x and y run from 0 to 1 with 0.5
    // in the middle, and z is the distance along the view direction, here 10.
    Vector3 centre = cam.WorldToViewport(Vector3(0, 1, 0), aspect);
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    // The top edge of a 60 degree view at distance 10 is 10 tan 30 above the axis.
    Vector3 top = cam.WorldToViewport(Vector3(0, 1 + 10 * std::tan(Mathf::PI / 6), 0), aspect);
    // The 60 degrees are the vertical angle: were they horizontal, this narrow aspect would make
    // the view taller and the point would fall below the top edge.
    EXPECT_NEAR(top.y, 1, 1e-4f);
    EXPECT_GT(cam.WorldToViewport(Vector3(1, 1, 0), aspect).x, 0.5f);

    cam.transform().SetEulerAngles(Vector3(0, 90, 0));  // now looking along +x
    // From x = 0, a point at x = 5 with the camera's own y and z lies on the axis at depth 5.
    EXPECT_NEAR(cam.WorldToViewport(Vector3(5, 1, -10), aspect).z, 5, 1e-4f);
    EXPECT_LT(cam.WorldToViewport(Vector3(5, 1, -9), aspect).x, 0.5f) << "+z is on the left";

    cam.orthographic = true;
    // In an orthographic view orthographicSize is half the height, so this point is on the top
    // edge whatever its depth. The camera still looks along +x.
    Vector3 edge = cam.WorldToViewport(Vector3(5, 1 + cam.orthographicSize, -10), aspect);
    EXPECT_NEAR(edge.y, 1, 1e-5f);
}

TEST_F(RenderScene, MeshFilterHoldsItsPrimitive) {
    GameObject* crate = w.Find("Crate");
    MeshFilter* filter = crate->GetComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    // Compares pointers: the filter hands out the shared primitive, not a copy of it.
    EXPECT_EQ(filter->Current(), Mesh::Primitive("Cube"));
    EXPECT_EQ(crate->GetComponent<MeshRenderer>()->materials.at(0).name, "Wood");

    // A filter added in code starts empty and takes a mesh built at run time.
    MeshFilter* built = w.CreateGameObject("Cone")->AddComponent<MeshFilter>();
    // Current() is not null even when there is nothing to draw; emptiness shows in the vertices.
    EXPECT_TRUE(built->Current()->vertices.empty());
    built->mesh = *Mesh::Primitive("Sphere");
    // Once its own mesh is filled, the filter returns that one. The assignment copied the sphere,
    // so changing built->mesh would leave the shared primitive alone.
    EXPECT_EQ(built->Current(), &built->mesh);
}

TEST(RenderLoad, BadValuesNameTheFileAndField) {
    struct Case {
        const char* file;
        const char* message;
    };
    // The expected texts carry the full path to the bad value, array indices included, so that a
    // scene author can find it in the file.
    const Case cases[] = {
        {"bad_primitive.json",
         "/objects/0/components/MeshFilter/primitive: expected primitive mesh (one of Cube, "
         "Sphere, Capsule, Cylinder, Plane, Quad, or \"\"), got \"Cub\""},
        {"bad_material.json",
         "/objects/0/components/MeshRenderer/materials/0/colour: unknown material field"},
        {"bad_named_color.json",
         "/objects/0/components/MeshRenderer/materials/0/colors/_EmissionColor: expected"},
    };
    for (const Case& c : cases)
        scene_test::ExpectLoadFails(std::string(HS_TEST_DATA) + "/render", c.file, c.message);
}

TEST(RenderTrail, LaysPointsAsItsObjectMovesAndDropsThemAfterItsTime) {
    World w;
    GameObject* shot = w.CreateGameObject("Shot");
    TrailRenderer* trail = shot->AddComponent<TrailRenderer>();
    trail->time = 1;
    // Less than the 0.2 moved per frame, so a moving frame is sure to lay a point.
    trail->minVertexDistance = 0.1f;

    // 0.2 per frame for 2 seconds: a point a frame, each living one second.
    auto fly = [&](float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) {
            // The move comes before the Step, so the point laid in that frame is at the object's
            // new position, as checked after the first flight.
            shot->transform().Translate(Vector3(0.2f, 0, 0), Space::World);
            w.Step(kDt);
        }
    };
    fly(0.5f);
    // 0.5 s is 30 frames with one point each, and none is old enough to drop.
    EXPECT_EQ(trail->positionCount(), 30);
    EXPECT_EQ(trail->points().back().position, shot->transform().position());
    fly(1.5f);
    const int steady = trail->positionCount();
    // After 2 s the points of the last second remain. The one that is just a second old may fall
    // on either side of the limit through rounding, hence the tolerance of 1.
    EXPECT_NEAR(steady, 60, 1);
    EXPECT_LE(w.time.timeD - trail->points().front().time, 1.0 + 1e-9);
    // Taken once the trail has reached its full length; from here on, new points must fit in the
    // room the expired ones leave.
    const size_t capacity = trail->points().capacity();
    fly(2);
    EXPECT_EQ(trail->positionCount(), steady);
    EXPECT_EQ(trail->points().capacity(), capacity) << "steady flight allocates nothing";

    // Standing still lays nothing; the old points fade out.
    RunFor(w, 0.5f);
    // Half a second without moving has aged out about half of the 60 points.
    EXPECT_NEAR(trail->positionCount(), 30, 1);
    // 1.1 s at rest in all, longer than the one second a point lives.
    RunFor(w, 0.6f);
    EXPECT_EQ(trail->positionCount(), 0);

    // Frozen time holds the trail; not emitting lays nothing.
    fly(0.25f);
    // Points age by game time, so 120 frames at scale 0 must leave the 15 points from the quarter
    // second of flight untouched.
    w.time.timeScale = 0;
    RunFor(w, 2);
    EXPECT_EQ(trail->positionCount(), 15);
    w.time.timeScale = 1;
    trail->emitting = false;
    // The object moves all the while, so an empty trail shows both that nothing was laid and that
    // the old points still expired.
    fly(1.1f);
    EXPECT_EQ(trail->positionCount(), 0);

    trail->emitting = true;
    fly(0.1f);
    EXPECT_GT(trail->positionCount(), 0);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST(RenderParticles, PlaysOnAwakeAndCountsGameTime) {
    World w;
    GameObject* sparks = w.CreateGameObject("Sparks");
    ParticleSystem* p = sparks->AddComponent<ParticleSystem>();
    // Already playing with no Step since AddComponent.
    EXPECT_TRUE(p->isPlaying());
    RunFor(w, 0.5f);
    EXPECT_NEAR(p->time(), 0.5f, 1e-4f);

    // A one-shot burst ends after its duration; a looping one goes on.
    p->loop = false;
    // Brings the total to 1.1 s, which must be past the default duration for the effect to have
    // ended.
    RunFor(w, 0.6f);
    EXPECT_FALSE(p->isPlaying());
    p->loop = true;
    p->Play();
    RunFor(w, 3);
    EXPECT_TRUE(p->isPlaying());
    // time() counts on from Play across loops and does not wrap at the duration.
    EXPECT_NEAR(p->time(), 3, 1e-3f);

    // Switched off, it stops; switched on again, it starts over.
    sparks->SetActive(false);
    EXPECT_FALSE(p->isPlaying());
    // These frames pass while the object is inactive; the restart at 0 below shows that they are
    // not counted.
    RunFor(w, 0.5f);
    sparks->SetActive(true);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_FLOAT_EQ(p->time(), 0);
    p->Stop();
    RunFor(w, 0.5f);
    EXPECT_FALSE(p->isPlaying());
    // Stop puts the time back to 0, and it stays there while the world runs on.
    EXPECT_FLOAT_EQ(p->time(), 0);
    // Starts the effect through the operation's registered name instead of a direct call.
    EXPECT_TRUE(w.CallOperation(*p, "Play"));
    EXPECT_TRUE(p->isPlaying());
}

TEST(RenderMesh, PrimitivesHaveTheirUnitSizesAndFaceOutwards) {
    struct Case {
        const char* name;
        Vector3 min, max;
    };
    const Case cases[] = {
        {"Cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"Capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"Cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"Plane", {-5, 0, -5}, {5, 0, 5}},
        {"Quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh* m = Mesh::Primitive(c.name);
        ASSERT_NE(m, nullptr);
        // Asking twice must give the same pointer, which is what lets filters share primitives and
        // be compared by address.
        EXPECT_EQ(Mesh::Primitive(c.name), m) << "built once";
        ASSERT_EQ(m->normals.size(), m->vertices.size());
        ASSERT_FALSE(m->triangles.empty());
        ASSERT_EQ(m->triangles.size() % 3, 0u);
        // The bounds start inside out, so the first vertex replaces both; glm::min and glm::max
        // then work axis by axis.
        Vector3 lo(1e9f), hi(-1e9f);
        for (const Vector3& v : m->vertices) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(lo[i], c.min[i], 1e-5f) << "axis " << i;
            EXPECT_NEAR(hi[i], c.max[i], 1e-5f) << "axis " << i;
        }
        for (const Vector3& n : m->normals) EXPECT_NEAR(glm::length(n), 1, 1e-5f);
        // Every triangle is wound to face where its vertex normals point (clockwise seen
        // from the front), so nothing is drawn inside out.
        int inward = 0;
        for (size_t i = 0; i < m->triangles.size(); i += 3) {
            const int a = m->triangles[i], b = m->triangles[i + 1], cc = m->triangles[i + 2];
            // With clockwise winding this cross product points towards the viewer. For a = (0, 0,
            // 0), b = (0, 1, 0), c = (1, 0, 0) it is (0, 0, -1), the side from which the three run
            // clockwise.
            const Vector3 face =
                glm::cross(m->vertices[b] - m->vertices[a], m->vertices[cc] - m->vertices[a]);
            // Summing the three normals gives the triangle's general direction on curved shapes
            // too. Zero counts as a failure, so triangles without area are caught as well.
            if (glm::dot(face, m->normals[a] + m->normals[b] + m->normals[cc]) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
    // The bounds above would also fit a cube; the distance from the centre shows that the shape is
    // round.
    for (const Vector3& v : Mesh::Primitive("Sphere")->vertices)
        EXPECT_NEAR(glm::length(v), 0.5f, 1e-5f);
    EXPECT_EQ(Mesh::Primitive("Quad")->normals[0], vec3::back);
    EXPECT_EQ(Mesh::Primitive("Torus"), nullptr);
}

TEST(RenderMesh, RecalculateNormalsFollowsTheWinding) {
    // A sight cone as game code builds it: a fan from the origin across the view, left to right.
    Mesh cone;
    cone.vertices.push_back(Vector3(0, 0, 0));
    // Five rim points at -40, -20, 0, 20 and 40 degrees from +z, at radius 5.
    for (int k = -2; k <= 2; ++k) {
        const float a = k * 20 * Mathf::Deg2Rad;
        cone.vertices.push_back(Vector3(std::sin(a), 0, std::cos(a)) * 5.0f);
    }
    // Six vertices make four triangles, from {0, 1, 2} to {0, 4, 5}, all sharing the origin.
    for (int k = 0; k + 2 < static_cast<int>(cone.vertices.size()); ++k)
        cone.triangles.insert(cone.triangles.end(), {0, k + 1, k + 2});
    cone.RecalculateNormals();
    ASSERT_EQ(cone.normals.size(), cone.vertices.size());
    // Left to right as seen from above is clockwise, so the normals must point up.
    for (const Vector3& n : cone.normals) EXPECT_NEAR(glm::distance(n, vec3::up), 0, 1e-5f);

    // Flat-shaded primitives get their own normals back.
    Mesh cube = *Mesh::Primitive("Cube");
    // cube is a copy, so clearing its normals leaves the shared primitive intact as the reference
    // to compare with.
    cube.normals.clear();
    cube.RecalculateNormals();
    for (size_t i = 0; i < cube.normals.size(); ++i)
        EXPECT_NEAR(glm::distance(cube.normals[i], Mesh::Primitive("Cube")->normals[i]), 0, 1e-5f);
}
