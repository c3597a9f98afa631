// Animator parameters, triggers, layer weights and data-driven poses, through the world loop
// and scene files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/full_body_ik.h"
#include "engine/engine.h"
#include "engine/scene/asset_library.h"
#include "tests/support/test_component.h"

using namespace hs;
using ::testing::HasSubstr;

namespace {

std::string Fixture(const std::string& file) {
    return std::string(HS_TEST_DATA) + "/animation/" + file;
}

// The comparison goes component by component, so q and -q, which stand for the same rotation,
// count as different here.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-6f) << "component " << i;
}

// Rounds to the nearest whole number of steps: 0.25 s at 1/60 gives 15. Without the added 0.5, a
// quotient such as 3.9999 for 4/60 would be cut to 3 and lose a frame.
void Advance(World& w, float seconds, float dt = 1 / 60.f) {
    for (int i = 0, n = static_cast<int>(seconds / dt + 0.5f); i < n; ++i) w.Step(dt);
}

// Reads "Jump" in every Update, to see what game code sees frame by frame.
struct TriggerReader : Component {
    Ref<Animator> animator;
    long long setInFrame = -1;
    std::vector<bool> seen;  // one per Update
    void Update() override {
        // Setting comes before reading, so the frame that raises the trigger also logs true.
        if (time().frameCount == setInFrame) animator->SetTrigger("Jump");
        seen.push_back(animator->GetBool("Jump"));
    }
};

struct AnimatorScene : ::testing::Test {
    World w;
    std::vector<std::string> warnings;
    Animator* anim = nullptr;
    void SetUp() override {
        // The sink goes in before the scene loads, so a warning during loading would land in the
        // list too and upset the tests that compare it whole.
        w.log().AddSink([this](LogLevel level, const std::string& text) {
            if (level == LogLevel::Warning) warnings.push_back(text);
        });
        w.SetSceneSource(AssetLibrary::SingleScene(std::string(HS_TEST_DATA) + "/animation",
                                                   Fixture("gate.json")));
        w.LoadSceneNow(0);
        anim = w.Find("Gate")->GetComponent<Animator>();
        ASSERT_NE(anim, nullptr);
    }
    // Signed turn away from the unrotated pose, in degrees. Quat::Angle has no sign, so the Euler
    // y supplies it: a door at -90 reads as 270, which is above 180, and the 90 degrees become
    // -90.
    float DoorYaw(const char* door) {
        Quaternion q = w.Find(door)->transform().localRotation();
        return Quat::Angle(q, kIdentity) * (Quat::ToEuler(q).y > 180 ? -1.0f : 1.0f);
    }
};

// Loads the scene into a world of its own and hands back the error text. If the load succeeds, the
// fallback text holds none of the fragments the callers look for, so their check fails and prints
// it.
std::string LoadError(const std::string& file) {
    World w;
    w.SetSceneSource(
        AssetLibrary::SingleScene(std::string(HS_TEST_DATA) + "/animation", Fixture(file)));
    try {
        w.LoadSceneNow(0);
    } catch (const SceneError& e) {
        EXPECT_TRUE(w.objects().empty()) << "nothing half-loaded";
        return e.what();
    }
    return "loaded without error";
}

}  // namespace

HS_TEST_COMPONENT(TriggerReader) {}

TEST_F(AnimatorScene, ParametersKeepDeclaredOrderDefaultsAndTypedValues) {
    std::vector<std::string> names;
    for (const AnimatorParameter& p : anim->parameterList()) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Speed", "Lives", "IsDead", "Jump", "GateOpen"}));
    EXPECT_EQ(anim->parameterCount(), 5);
    EXPECT_EQ(anim->parameterList()[3].type, AnimatorParameterType::Trigger);
    EXPECT_TRUE(anim->HasParameter("Lives"));
    EXPECT_FALSE(anim->HasParameter("lives"));

    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 1.5f);
    EXPECT_EQ(anim->GetInteger("Lives"), 3);
    EXPECT_FALSE(anim->GetBool("IsDead"));
    anim->SetFloat("Speed", 0.25f);
    anim->SetInteger("Lives", 2);
    anim->SetBool("IsDead", true);
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.25f);
    EXPECT_EQ(anim->GetInteger("Lives"), 2);
    EXPECT_TRUE(anim->GetBool("IsDead"));
    EXPECT_TRUE(warnings.empty());

    // The trace's watches and dumps read the values through the reflection table.
    const FieldInfo* values = anim->type().FindField("values");
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->dump(*anim).dump(),
              R"({"Speed":0.25,"Lives":2,"IsDead":true,"Jump":false,"GateOpen":false})");
    // The declared default is still 1.5 although Speed now holds 0.25: setters leave the
    // declaration alone.
    EXPECT_EQ(anim->type().FindField("parameters")->dump(*anim)[0].dump(),
              R"({"name":"Speed","type":"float","default":1.5})");
}

TEST_F(AnimatorScene, UndeclaredOrMistypedParameterWarnsOncePerNameAndDoesNothing) {
    // Five rounds with two bad names must give two warnings in all, so repeats are checked across
    // frames as well as within one.
    for (int i = 0; i < 5; ++i) {
        anim->SetBool("Open", true);
        EXPECT_FALSE(anim->GetBool("Open"));
        anim->SetFloat("IsDead", 1.0f);  // declared, but a bool
        Advance(w, 1 / 60.f);
    }
    // Reading under the wrong type gives zero, and adds no warning because the name has already
    // had its one.
    EXPECT_EQ(anim->GetFloat("IsDead"), 0.0f);
    EXPECT_FALSE(anim->GetBool("IsDead"));
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"Animator on Gate: parameter \"Open\" does not exist",
                                        "Animator on Gate: parameter \"IsDead\" does not exist"}));

    // Each animator warns for itself.
    GameObject* other = w.CreateGameObject("Runner");
    other->AddComponent<Animator>()->SetInteger("Open", 1);
    EXPECT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings.back(), "Animator on Runner: parameter \"Open\" does not exist");
}

TEST_F(AnimatorScene, TriggerLastsUntilTheEndOfTheFrameAfterItWasSetOrUntilReset) {
    auto* reader = w.CreateGameObject("Reader")->AddComponent<TriggerReader>();
    reader->animator = anim;
    w.Step(1 / 60.f);  // frame 1: Start

    anim->SetTrigger("Jump");  // between frames 1 and 2
    EXPECT_TRUE(anim->GetBool("Jump"));
    w.Step(1 / 60.f);  // frame 2 sees it, then it expires
    EXPECT_FALSE(anim->GetBool("Jump"));

    reader->setInFrame = 4;  // set in frame 4's Update: seen in frames 4 and 5 only
    Advance(w, 4 / 60.f);    // frames 3..6 (the reader's log starts at frame 1)
    // One entry per frame from 1 to 6: true at frame 2 for the trigger set between steps, false at
    // 3 after it expired, true at 4 and 5 for the one set inside Update, false at 6.
    EXPECT_EQ(reader->seen, (std::vector<bool>{false, true, false, true, true, false}));

    anim->SetTrigger("Jump");
    anim->ResetTrigger("Jump");
    EXPECT_FALSE(anim->GetBool("Jump"));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(AnimatorScene, LayerWeightsDefaultToOneForTheBaseLayerAndZeroAbove) {
    EXPECT_EQ(anim->GetLayerWeight(0), 1.0f);
    EXPECT_EQ(anim->GetLayerWeight(1), 0.0f);
    anim->SetLayerWeight(1, 0.75f);
    EXPECT_EQ(anim->GetLayerWeight(1), 0.75f);
    EXPECT_EQ(anim->GetLayerWeight(0), 1.0f);
    // Layers count from 0, so with two of them index 2 is the first out of range. The write is
    // dropped, the read gives 0, and the three calls share one warning.
    anim->SetLayerWeight(2, 1.0f);  // layerCount is 2
    anim->SetLayerWeight(2, 1.0f);
    EXPECT_EQ(anim->GetLayerWeight(2), 0.0f);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Animator on Gate: layer 2 does not exist"}));
}

TEST_F(AnimatorScene, DoorsEaseOpenWhileTheBoolHoldsAndBackToRestWhenItStops) {
    ASSERT_EQ(DoorYaw("Gate/DoorL"), 0.0f);
    const Vector3 doorPosition = w.Find("Gate/DoorL")->transform().localPosition();

    anim->SetBool("GateOpen", true);
    Advance(w, 0.25f);
    const float partway = DoorYaw("Gate/DoorL");
    EXPECT_LT(partway, -20.0f);  // eased, not jumped
    EXPECT_GT(partway, -80.0f);
    EXPECT_LT(DoorYaw("Gate/DoorR"), 90.0f);

    w.time.timeScale = 0;  // paused game: the doors hold
    Advance(w, 1.0f);
    EXPECT_EQ(DoorYaw("Gate/DoorL"), partway);
    w.time.timeScale = 1;

    Advance(w, 2.0f);
    EXPECT_NEAR(DoorYaw("Gate/DoorL"), -90.0f, 1e-3f);
    EXPECT_NEAR(DoorYaw("Gate/DoorR"), 90.0f, 1e-3f);
    // Tighter than the yaw check above: 0.001 degrees off would shift a quaternion component by
    // about 6e-6, past the 1e-6 allowed here.
    ExpectSameRotation(w.Find("Gate/DoorL")->transform().localRotation(),
                       Quat::Euler(0, -90, 0));  // arrived, not just close
    // A rotation-only pose leaves the door on its hinge.
    EXPECT_EQ(w.Find("Gate/DoorL")->transform().localPosition(), doorPosition);

    anim->SetBool("GateOpen", false);
    Advance(w, 2.0f);
    ExpectSameRotation(w.Find("Gate/DoorL")->transform().localRotation(), kIdentity);
    ExpectSameRotation(w.Find("Gate/DoorR")->transform().localRotation(), kIdentity);
}

TEST(AnimatorPoses, CodeBuiltPoseOnOwnObjectRestsWhereItWokeAndFollowsTheValue) {
    World w;
    GameObject* lift = w.CreateGameObject("Lift");
    // The position is set before the Animator is added because the rest pose is taken when the
    // component wakes; y = 1 is what the lift must return to.
    lift->transform().SetLocalPosition({0, 1, 0});
    auto* anim = lift->AddComponent<Animator>();
    // Down gets no default here, and the lift is expected to rise without any SetBool, so the
    // parameter starts out false.
    anim->parameters.push_back({.name = "Down", .type = AnimatorParameterType::Bool});
    AnimatorPose pose;
    pose.parameter = "Down";
    pose.value = false;  // raised while "Down" is false
    pose.localPosition = {0, 3, 0};
    pose.drivesRotation = pose.drivesScale = false;
    anim->poses.push_back(pose);

    // The pose's value false matches Down at its start, so the pose is active without further
    // calls and lifts y from 1 to 3. Setting Down to true ends the match and the lift sinks back
    // to 1.
    Advance(w, 2.0f);
    EXPECT_EQ(lift->transform().localPosition(), Vector3(0, 3, 0));
    anim->SetBool("Down", true);
    Advance(w, 2.0f);
    EXPECT_EQ(lift->transform().localPosition(), Vector3(0, 1, 0));
}

TEST(AnimatorFiles, BadFieldsNameTheFileAndThePlace) {
    EXPECT_THAT(LoadError("bad_pose_speed.json"),
                HasSubstr("/objects/0/components/Animator/poses/0/speed: speed must be above 0"));
    EXPECT_THAT(LoadError("bad_parameter_type.json"),
                HasSubstr("/components/Animator/parameters/0/type: expected float, int, bool or "
                          "trigger, got \"double\""));
    EXPECT_THAT(LoadError("bad_values.json"), HasSubstr("values is read-only"));
    EXPECT_THAT(LoadError("bad_values.json"), HasSubstr("bad_values.json"));
}

TEST(AnimatorFiles, AParameterWithoutATypeListsTheTypes) {
    // The place ends at the entry itself, /parameters/0, since there is no type key to point at.
    EXPECT_THAT(LoadError("missing_parameter_type.json"),
                HasSubstr("/components/Animator/parameters/0: parameter needs a \"type\" (float, "
                          "int, bool or trigger)"));
}

TEST(FullBodyIK, WeightsDefaultAndAreSceneFields) {
    World w;
    auto* ik = w.CreateGameObject("Heroine")->AddComponent<FullBodyBipedIK>();
    EXPECT_EQ(ik->IKPositionWeight, 1.0f);
    EXPECT_EQ(ik->leftFootPositionWeight, 0.0f);
    EXPECT_EQ(ik->rightFootPositionWeight, 0.0f);
    const TypeInfo& t = Registry::Of<FullBodyBipedIK>();
    // These strings are the names the registry knows the weights by; a name it lacks comes back as
    // null, and the message tells which one failed.
    for (const char* f : {"IKPositionWeight", "leftFootPositionWeight", "rightFootPositionWeight"})
        EXPECT_NE(t.FindField(f), nullptr) << f;
}
