// UI data: buttons bound to operations, fill images, labels and the on-screen joystick,
// through the world loop and scene files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/scene/asset_library.h"
#include "engine/ui/ui.h"
#include "tests/engine/scene_test_support.h"
#include "tests/support/test_component.h"

using namespace hs;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// About 0.0167 s. No test here measures elapsed time, so a step of this length simply means one
// pass of the world loop.
constexpr float kDt = 1 / 60.f;

// One log for the whole process, since the probes are created by the scene load and take no
// argument from a test. It outlives each World, so MenuScene::SetUp has to empty it.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Stands in for a match manager: records which of its operations ran, on which object.
struct PressProbe : Component {
    // The object name goes into the entry because two objects carry this probe and run the same
    // operation.
    void StartAction() { Calls().push_back(gameObject().name + ".StartAction"); }
    void Restart() { Calls().push_back(gameObject().name + ".Restart"); }
};

std::string Fixture(const std::string& file) {
    return std::string(HS_TEST_DATA) + "/ui/" + file;
}

// gtest builds a new fixture for each test, so the world and the error list start fresh; only
// Calls() carries over.
struct MenuScene : ::testing::Test {
    World w;
    std::vector<std::string> errors;
    void SetUp() override {
        Calls().clear();
        // Added before the scene is loaded, so errors from the load and the first frame land in
        // the list too. The tests that expect it to be empty cover those as well.
        w.log().AddSink([this](LogLevel level, const std::string& text) {
            if (level == LogLevel::Error) errors.push_back(text);
        });
        w.SetSceneSource(
            AssetLibrary::SingleScene(std::string(HS_TEST_DATA) + "/ui", Fixture("menu.json")));
        w.LoadSceneNow(0);
        w.Step(kDt);
    }
    // The path must name an object that exists and carries a T. The reference is to the live
    // component, so writes through it change the running scene.
    template <class T>
    T& Get(const char* path) {
        T* c = w.Find(path)->GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
};

}  // namespace

// The strings are the names that scene bindings and CallOperation look up, so renaming one here
// breaks menu.json and the expected messages below.
HS_TEST_COMPONENT(PressProbe) {
    t.op("StartAction", &PressProbe::StartAction);
    t.op("Restart", &PressProbe::Restart);
}

TEST_F(MenuScene, ButtonRunsItsBindingsInOrder) {
    Button& start = Get<Button>("Canvas/StartButton");
    EXPECT_EQ(start.label, "Start");
    EXPECT_EQ(start.size, Vector2(400, 120));
    EXPECT_EQ(start.canvas(), w.Find("Canvas")->GetComponent<Canvas>());
    EXPECT_EQ(start.ReferenceCentre(), Vector2(540, 384));

    start.Press();
    // Spare's call sits between the two on GameManager, so a run grouped by target object would
    // not match.
    EXPECT_THAT(Calls(),
                ElementsAre("GameManager.StartAction", "Spare.StartAction", "GameManager.Restart"));

    // The runner's `call` input reaches the same press by name.
    Calls().clear();
    EXPECT_TRUE(w.CallOperation(start, "Press"));
    EXPECT_EQ(Calls().size(), 3u);
    EXPECT_TRUE(errors.empty());
}

// A button closes the panel it sits on and still runs the bindings after that; another
// opens it again.
TEST_F(MenuScene, ButtonHidesItsOwnPanelAndTheRestOfItsBindingsRun) {
    GameObject* panel = w.Find("Canvas/Panel");
    ASSERT_TRUE(panel);
    // One binding hides the button's own panel. A press on an inactive button does nothing, as the
    // next test shows, so that condition must be checked once at the start of Press and not before
    // each binding.
    Get<Button>("Canvas/Panel/CloseButton").Press();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_THAT(Calls(), ElementsAre("GameManager.Restart", "GameManager.StartAction"));
    Get<Button>("Canvas/OpenButton").Press();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(errors.empty());
}

// Each obstacle is undone before the next is set, so every press is held back by one cause alone.
// The empty error list shows that a refused press is silent.
TEST_F(MenuScene, ButtonThatCannotBePressedDoesNothing) {
    Button& start = Get<Button>("Canvas/StartButton");
    Get<Button>("Canvas/LockedButton").Press();
    start.interactable = false;
    start.Press();
    start.interactable = true;
    start.SetEnabled(false);
    start.Press();
    start.SetEnabled(true);
    // The button's own object stays active here; switching off an ancestor is enough to block it.
    w.Find("Canvas")->SetActive(false);
    start.Press();
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(MenuScene, MissingTargetAtRunTimeIsOneErrorAndTheRestRun) {
    w.Destroy(w.Find("Spare"));
    // A frame runs before the press, so the binding meets a target that is already gone.
    w.Step(kDt);
    Get<Button>("Canvas/StartButton").Press();
    EXPECT_THAT(Calls(), ElementsAre("GameManager.StartAction", "GameManager.Restart"));
    // An ASSERT, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("Canvas/StartButton"));
    EXPECT_THAT(errors[0], HasSubstr("PressProbe.StartAction"));

    // The target's component removed: the same.
    errors.clear();
    Calls().clear();
    w.Destroy(w.Find("GameManager")->GetComponent<PressProbe>());
    w.Step(kDt);
    Get<Button>("Canvas/StartButton").Press();
    EXPECT_TRUE(Calls().empty());
    // One error per binding: two for GameManager, which has lost its probe, and one for Spare,
    // still missing from the first half.
    EXPECT_EQ(errors.size(), 3u);
}

TEST_F(MenuScene, BindingsDumpAsWritten) {
    const FieldInfo* field = Registry::Of<Button>().FindField("onClick");
    ASSERT_NE(field, nullptr);
    // The dump must give back the three keys a scene file uses for a binding, so saved and loaded
    // forms stay the same.
    Json dumped = field->dump(Get<Button>("Canvas/StartButton"));
    EXPECT_EQ(dumped[0], Json::parse(R"({"target": "GameManager", "component": "PressProbe",
                                         "operation": "StartAction"})"));
}

TEST_F(MenuScene, FillImageDrawsItsFillClamped) {
    Image& bar = Get<Image>("Canvas/HealthBar");
    struct Case {
        float fill, drawn;
    };
    // Clamping applies to what is drawn, not to the field: 1.7 stays 1.7 in fillAmount while
    // drawnFill gives 1.
    for (Case c : {Case{-0.5f, 0}, Case{0, 0}, Case{0.25f, 0.25f}, Case{1, 1}, Case{1.7f, 1}}) {
        bar.fillAmount = c.fill;
        w.Step(kDt);
        EXPECT_FLOAT_EQ(bar.fillAmount, c.fill) << "kept as set";
        EXPECT_FLOAT_EQ(bar.drawnFill(), c.drawn) << "fill " << c.fill;
    }
    bar.filled = false;
    bar.fillAmount = 0.3f;
    EXPECT_FLOAT_EQ(bar.drawnFill(), 1) << "a plain image is drawn whole";
}

TEST_F(MenuScene, TextLabelFields) {
    Text& label = Get<Text>("Canvas/Percent");
    EXPECT_EQ(label.text, "0%");
    EXPECT_EQ(label.fontSize, 48);
    EXPECT_EQ(label.alignment, "left");
    label.text = "25%";
    // The dump reads the component's present value, not the text that was loaded.
    EXPECT_EQ(Registry::Of<Text>().FindField("text")->dump(label), "25%");
}

TEST_F(MenuScene, JoystickReportsTheInputDirection) {
    Joystick& stick = Get<Joystick>("Canvas/Joystick");
    struct Case {
        Vector2 input, direction;
    };
    // (3, -4) has length 5, so both parts are divided by 5. (0.05, 0.05) has length of about
    // 0.071, which is under 0.1 and gives zero.
    const Case cases[] = {
        {{0.6f, 0.8f}, {0.6f, 0.8f}},  // within the unit circle: as given
        {{0.3f, 0}, {0.3f, 0}},
        {{3, -4}, {0.6f, -0.8f}},  // beyond it: clamped to length 1
        {{0.05f, 0.05f}, {0, 0}},  // inside the dead zone of 0.1
        {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        w.input().SetJoystick(c.input);
        w.Step(kDt);
        EXPECT_NEAR(stick.Direction().x, c.direction.x, 1e-6f);
        EXPECT_NEAR(stick.Direction().y, c.direction.y, 1e-6f);
        EXPECT_NEAR(stick.Horizontal(), c.direction.x, 1e-6f);
        EXPECT_NEAR(stick.Vertical(), c.direction.y, 1e-6f);
    }

    // No step follows this write, yet (1, 0) is read back once the stick is enabled again:
    // Direction works from the current input and state when it is called.
    w.input().SetJoystick({1, 0});
    stick.SetEnabled(false);
    EXPECT_EQ(stick.Direction(), Vector2(0, 0));
    stick.SetEnabled(true);
    EXPECT_EQ(stick.Direction(), Vector2(1, 0));
    w.Find("Canvas/Joystick")->SetActive(false);
    EXPECT_EQ(stick.Direction(), Vector2(0, 0));
}

TEST(UILoad, BadValuesNameTheFileAndField) {
    struct Case {
        const char* file;
        const char* message;
    };
    // The path in a message walks the scene file: /objects/1/children/0 is the first child of the
    // second root object, and onClick/0 is its button's first binding.
    const Case cases[] = {
        {"bad_unknown_component.json",
         "/objects/1/children/0/components/Button/onClick/0/component: unknown component type "
         "\"PressProb\""},
        {"bad_unknown_operation.json",
         "/objects/1/children/0/components/Button/onClick/0/operation: component PressProbe has "
         "no operation \"StartActoin\""},
        {"bad_target_lacks_component.json", "object has no PressProbe"},
        {"bad_alignment.json",
         "/objects/0/components/Text/alignment: expected text alignment (one of center, left, "
         "right), got \"centre\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene_test::ExpectLoadFails(std::string(HS_TEST_DATA) + "/ui", c.file, c.message),
                  0u)
            << c.file << ": nothing half-loaded";
}
