// Strict loading: every malformed file is one SceneError naming the file, the JSON
// pointer and what was expected, and the world is left exactly as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "engine/scene/asset_library.h"
#include "tests/engine/scene_test_support.h"

using namespace hs;
using namespace scene_test;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

struct BadScene {
    const char* file;     // under assets/bad/
    const char* message;  // how the error message starts
};

const BadScene kBadScenes[] = {
    {"syntax.json", "bad/syntax.json: invalid JSON at line 3, column "},
    {"top_list.json", R"(bad/top_list.json: expected {"objects": [...]}, got a list)"},
    {"top_unknown.json", R"(bad/top_unknown.json: /objs: unknown key "objs")"},
    {"top_missing.json", R"(bad/top_missing.json: missing "objects")"},
    {"objects_not_list.json",
     "bad/objects_not_list.json: /objects: expected a list of objects, got an object"},
    {"object_not_object.json",
     R"(bad/object_not_object.json: /objects/0: expected an object, got "A")"},
    {"unknown_key.json",
     R"(bad/unknown_key.json: /objects/0/positon: unknown key "positon" (object keys: name, tag, layer, active, keep, position, rotation, scale, components, children))"},
    {"missing_name.json", R"(bad/missing_name.json: /objects/0: missing "name")"},
    {"name_type.json", "bad/name_type.json: /objects/0/name: expected string, got 3"},
    {"tag_type.json", "bad/tag_type.json: /objects/0/tag: expected string, got null"},
    {"layer_type.json", R"(bad/layer_type.json: /objects/0/layer: expected integer, got "UI")"},
    {"layer_range.json",
     "bad/layer_range.json: /objects/0/layer: expected a layer from 0 to 31, got 32"},
    {"layer_huge.json",
     "bad/layer_huge.json: /objects/0/layer: expected integer in -2147483648..2147483647, got "
     "4294967297"},
    {"number_overflow.json", "bad/number_overflow.json: invalid JSON: number overflow"},
    {"active_type.json", R"(bad/active_type.json: /objects/0/active: expected boolean, got "yes")"},
    {"keep_child.json",
     "bad/keep_child.json: /objects/0/children/0/keep: only root objects can be kept"},
    {"position_short.json",
     "bad/position_short.json: /objects/0/position: expected [x, y, z], got a list"},
    {"rotation_type.json",
     "bad/rotation_type.json: /objects/0/rotation: expected euler [x, y, z], got 90"},
    {"scale_type.json", "bad/scale_type.json: /objects/0/scale: expected [x, y, z], got a list"},
    {"components_list.json",
     "bad/components_list.json: /objects/0/components: expected an object of components by "
     "type name, got a list"},
    {"children_object.json",
     "bad/children_object.json: /objects/0/children: expected a list of objects, got an object"},
    {"unknown_component.json",
     R"(bad/unknown_component.json: /objects/1/components/Foo: unknown component type "Foo")"},
    {"abstract_component.json",
     R"(bad/abstract_component.json: /objects/0/components/SceneAbstract: component type "SceneAbstract" is abstract)"},
    {"component_not_object.json",
     "bad/component_not_object.json: /objects/0/components/SceneTarget: expected an object of "
     "field values, got 3"},
    {"unknown_field.json",
     R"(bad/unknown_field.json: /objects/0/components/ExampleMover/sped: unknown field "sped" of ExampleMover (fields: enabled, speed, distance))"},
    {"wrong_value.json",
     R"(bad/wrong_value.json: /objects/0/components/ExampleMover/speed: expected number, got "fast")"},
    {"wrong_value_deep.json",
     R"(bad/wrong_value_deep.json: /objects/1/children/0/components/SceneTarget/id: expected integer, got "ten")"},
    {"wrong_list_item.json",
     R"(bad/wrong_list_item.json: /objects/0/components/SceneProbe/ints/1: expected integer, got "x")"},
    {"duplicate_component.json",
     R"(bad/duplicate_component.json: /objects/0/components/SceneTarget: duplicate key "SceneTarget")"},
    {"dangling_ref.json",
     R"(bad/dangling_ref.json: /objects/1/components/SceneProbe/buddy: no object at path "Canvas/Nope")"},
    {"missing_ref_component.json",
     R"(bad/missing_ref_component.json: /objects/1/components/SceneProbe/target: "Canvas": object has no SceneTarget)"},
    {"ref_type.json",
     "bad/ref_type.json: /objects/0/components/SceneProbe/buddy: expected object path, got 3"},
    {"missing_template.json",
     R"(bad/missing_template.json: /objects/0/components/SceneProbe/shot: missing template "Nope" (no file templates/Nope.json))"},
    {"template_up.json",
     R"(bad/template_up.json: /objects/0/components/SceneProbe/shot: bad template name "../build")"},
    {"template_abs.json",
     R"(bad/template_abs.json: /objects/0/components/SceneProbe/shot: bad template name "/etc/passwd")"},
    {"template_cycle.json",
     "templates/cycle/B.json: /template/children/0/components/SceneProbe/shot: template cycle: "
     "cycle/A -> cycle/B -> cycle/A"},
    {"template_self.json",
     "templates/cycle/Self.json: /template/components/SceneProbe/shot: template cycle: "
     "cycle/Self -> cycle/Self"},
    {"template_bad_value.json",
     "templates/bad/WrongValue.json: /template/children/0/components/SceneProbe/count: expected "
     "integer, got 1.5"},
    {"template_dangling.json",
     R"(templates/bad/Dangling.json: /template/components/SceneProbe/buddy: no object at path "D/Nope")"},
    {"template_wrong_shape.json",
     R"(templates/bad/NotATemplate.json: /objects: unknown key "objects")"},
    {"late_failure.json",
     R"(bad/late_failure.json: /objects/1/components/SceneProbe/group/1: no object at path "A/Nope")"},
};

// Test names (and ctest's) show the case's file stem, not the bytes of the record.
void PrintTo(const BadScene& c, std::ostream* os) {
    const std::string file = c.file;
    *os << file.substr(0, file.find('.'));
}

class SceneErrors : public ::testing::TestWithParam<BadScene> {};

}  // namespace

TEST_P(SceneErrors, NamesFileAndPointerAndCreatesNothing) {
    const BadScene& c = GetParam();
    World w;
    w.SetSceneSource(AssetLibrary::Open(AssetsDir()));
    w.LoadSceneNow(1);
    w.Step(1 / 60.f);
    const size_t before = w.objects().size();
    Events().clear();

    w.SetSceneSource(AssetLibrary::SingleScene(AssetsDir(), std::string("bad/") + c.file));
    try {
        w.LoadSceneNow(0);
        ADD_FAILURE() << "loaded";
    } catch (const SceneError& e) {
        EXPECT_THAT(e.what(), StartsWith(c.message));
    }
    EXPECT_EQ(w.objects().size(), before);
    EXPECT_EQ(w.GetActiveScene().name, "second");
    EXPECT_TRUE(w.Find("Level2"));
    EXPECT_TRUE(Events().empty()) << Events().front();  // nothing woke
    w.Step(1 / 60.f);
    EXPECT_EQ(w.objects().size(), before);
}

INSTANTIATE_TEST_SUITE_P(SceneMalformed, SceneErrors, ::testing::ValuesIn(kBadScenes));

TEST(SceneErrorsAtRuntime, AFailedLoadSceneIsLoggedAndTheSceneStays) {
    World w;
    std::vector<std::string> errors;
    w.log().AddSink([&](LogLevel level, const std::string& s) {
        if (level == LogLevel::Error) errors.push_back(s);
    });
    auto lib = AssetLibrary::Open(AssetsDir());
    w.SetSceneSource(lib);
    w.LoadSceneNow(1);
    w.SetSceneSource(AssetLibrary::SingleScene(AssetsDir(), "bad/wrong_value.json"));
    w.LoadScene(0);
    w.Step(1 / 60.f);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], StartsWith("bad/wrong_value.json: /objects/0/"));
    EXPECT_TRUE(w.Find("Level2"));
}

TEST(SceneBuildList, ProblemsWithBuildJsonNameTheEntry) {
    const std::string dir = DataDir() + "/builds/";
    struct Case {
        std::string folder, message;
    };
    const Case cases[] = {
        {"no_such_folder", "build.json: cannot read the file"},
        {"not_list",
         R"(build.json: /scenes: expected a list of scene file paths, got "scenes/a.json")"},
        {"not_string", "build.json: /scenes/0: expected a scene file path, got 7"},
        {"missing_scene", R"(build.json: /scenes/1: scene file "scenes/gone.json" not found)"},
        {"empty", "build.json: /scenes: the build lists no scenes"},
        {"duplicate_name", R"(build.json: /scenes/1: a second scene named "level")"},
        {"unknown_key", R"(build.json: /boot: unknown key "boot")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        try {
            AssetLibrary::Open(dir + c.folder);
            ADD_FAILURE() << "opened";
        } catch (const SceneError& e) {
            EXPECT_THAT(e.what(), StartsWith(c.message));
        }
    }
    EXPECT_THROW(AssetLibrary::SingleScene(AssetsDir(), "scenes/none.json"), SceneError);
    EXPECT_THROW(AssetLibrary::Open(AssetsDir())->Load(*std::make_unique<World>(), 2), SceneError);
}

TEST(SceneTemplateNames, NamesThatCouldLeaveTheAssetsFolderAreRejected) {
    auto lib = AssetLibrary::Open(AssetsDir());
    // The message shows a control character escaped, so it stays on one line.
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {{"../x", "../x"},
                 {"/etc/passwd", "/etc/passwd"},
                 {"a/../../build", "a/../../build"},
                 {"..", ".."},
                 {"a\\b", "a\\b"},
                 {"", ""},
                 {"cycle/A\n", "cycle/A\\n"},
                 {"$HOME/x", "$HOME/x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            lib->LoadTemplate(c.name);
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            EXPECT_THAT(e.what(), StartsWith("bad template name \"" + std::string(c.shown) + "\""));
        }
    }
    EXPECT_TRUE(lib->LoadTemplate("Bullet"));
}

TEST(SceneTemplateNames, ALinkOutOfTheAssetsFolderIsRejected) {
    namespace fs = std::filesystem;
    fs::path base = fs::path(::testing::TempDir()) / "scene_link_test";
    fs::remove_all(base);
    fs::create_directories(base / "assets" / "templates");
    fs::create_directories(base / "outside");
    std::ofstream(base / "outside" / "Evil.json") << R"({ "template": { "name": "Evil" } })";
    std::ofstream(base / "assets" / "templates" / "Fine.json")
        << R"({ "template": { "name": "Fine" } })";
    fs::create_symlink(base / "outside" / "Evil.json", base / "assets" / "templates" / "Evil.json");
    fs::create_directory_symlink(base / "outside", base / "assets" / "templates" / "elsewhere");

    fs::create_directories(base / "assets" / "scenes");
    std::ofstream(base / "assets" / "scenes" / "s.json") << R"({ "objects": [] })";
    std::ofstream(base / "assets" / "build.json") << R"({ "scenes": ["scenes/s.json"] })";

    auto lib = AssetLibrary::Open((base / "assets").string());
    EXPECT_TRUE(lib->LoadTemplate("Fine"));
    for (const char* name : {"Evil", "elsewhere/Evil"}) {
        SCOPED_TRACE(name);
        try {
            lib->LoadTemplate(name);
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            EXPECT_THAT(e.what(), HasSubstr("leads outside the assets folder"));
        }
    }
    fs::remove_all(base);
}

TEST(SceneCheckFile, ChecksScenesAndTemplatesByTheirContent) {
    World w;
    const std::string a = AssetsDir();
    EXPECT_NO_THROW(CheckAssetFile(a + "/scenes/main.json", a));
    EXPECT_NO_THROW(CheckAssetFile(a + "/templates/Gun.json", a));
    EXPECT_EQ(World::Current(), &w);  // checking works in a world of its own
    EXPECT_TRUE(w.objects().empty());

    auto messageOf = [&](const std::string& file) {
        try {
            CheckAssetFile(a + "/" + file, a);
        } catch (const SceneError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_THAT(messageOf("bad/wrong_value.json"),
                StartsWith("bad/wrong_value.json: /objects/0/components/ExampleMover/speed: "));
    EXPECT_THAT(messageOf("templates/cycle/A.json"),
                StartsWith("templates/cycle/B.json: /template/children/0/components/SceneProbe/"
                           "shot: template cycle: cycle/A -> cycle/B -> cycle/A"));
    EXPECT_THAT(messageOf("templates/bad/WrongValue.json"),
                StartsWith("templates/bad/WrongValue.json: /template/children/0/"));
    EXPECT_THAT(messageOf("build.json"), StartsWith("build.json: expected a scene"));
    EXPECT_THAT(messageOf("no_such.json"), StartsWith("no_such.json: cannot read the file"));
}
