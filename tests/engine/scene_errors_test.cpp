// Strict loading: every malformed file is one SceneError naming the file, the JSON
// pointer and what was expected, and the world is left exactly as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <string>

#include "engine/navigation/nav_mesh_builder.h"
#include "engine/scene/asset_library.h"
#include "tests/engine/scene_test_support.h"

using namespace hs;
using namespace scene_test;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// One malformed file and the error it must give. Both members point at string literals, which live
// for the whole run, so gtest may copy the record freely.
struct BadScene {
    const char* file;     // under assets/bad/
    // Compared with StartsWith, so a row may stop early where the rest is not worth pinning down.
    // The syntax.json row ends at "column " and the deep_children.json row ends in the middle of
    // its pointer.
    const char* message;  // how the error message starts
};

// The file at the start of a message is the one holding the fault, not always the one loaded:
// template_cycle.json is reported as templates/cycle/B.json, because that is where the reference
// back to A stands. Rows for template faults therefore begin with "templates/", while the other
// rows begin with "bad/".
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
    // Values beyond what their field (or the navigation bake) can hold.
    {"float_huge.json",
     "bad/float_huge.json: /objects/0/position/1: expected a number within +-3.4e38, got 1e+39"},
    {"field_float_huge.json",
     "bad/field_float_huge.json: /objects/0/components/ExampleMover/speed: expected a number "
     "within +-3.4e38, got 1e+308"},
    {"deep_value.json",
     "bad/deep_value.json: /objects/0/components/SceneProbe/ints/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/"
     "0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0: nested "
     "more than 64 levels deep (objects and lists together)"},
    {"deep_children.json", "bad/deep_children.json: /objects/0/children/0/children/0/children/0/"},
    {"nav_far_1e5.json",
     "bad/nav_far_1e5.json: navigation: the level is too large to bake: its footprint needs 134 x "
     "666740 cells of 0.15 (limit 4194304 cells, 65535 a side); stretched along z by Level/Ground "
     "(z -10) and Level/Far (z 100001); bring them closer or raise NavMeshBuildSettings.cellSize"},
    {"nav_far_1e9.json",
     "bad/nav_far_1e9.json: navigation: the level is too large to bake: its footprint needs 134 x "
     "6666666402 cells of 0.15"},
    {"nav_tall.json",
     "bad/nav_tall.json: navigation: the level is too large to bake: its height needs 1000015 "
     "layers of 0.1 (limit 8191); stretched along y by Level/Ground (y -1) and Level/Far (y "
     "100000); bring them closer or raise NavMeshBuildSettings.cellHeight"},
    {"nav_infinite.json",
     "bad/nav_infinite.json: navigation: the level is too large to bake: its geometry reaches past "
     "the largest number (positions, scales or sizes too large); at Level/Huge"},
    {"late_failure.json",
     R"(bad/late_failure.json: /objects/1/components/SceneProbe/group/1: no object at path "A/Nope")"},
};

// Test names (and ctest's) show the case's file stem, not the bytes of the record.
void PrintTo(const BadScene& c, std::ostream* os) {
    // gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace
    // of BadScene. The cut is at the first dot: "syntax.json" prints as "syntax".
    const std::string file = c.file;
    *os << file.substr(0, file.find('.'));
}

// Carries only the parameter. The world is built in the test body, so each row starts with a fresh
// one.
class SceneErrors : public ::testing::TestWithParam<BadScene> {};

}  // namespace

// Loads a good scene first and the malformed one over it, so that a load which clears or half
// fills the world before it fails shows up as a difference from the state recorded in between.
TEST_P(SceneErrors, NamesFileAndPointerAndCreatesNothing) {
    const BadScene& c = GetParam();
    World w;
    w.SetSceneSource(AssetLibrary::Open(AssetsDir()));
    w.LoadSceneNow(1);
    // This step comes before the baseline is taken, so whatever the good scene does in its first
    // frame is already counted and logged by then.
    w.Step(1 / 60.f);
    const size_t before = w.objects().size();
    // With the good scene's events dropped here, any event found after the failed load must have
    // come from that load.
    Events().clear();

    // The new source holds a single scene, so index 0 below means the malformed file, while the
    // objects of the scene loaded before stay in the world.
    w.SetSceneSource(AssetLibrary::SingleScene(AssetsDir(), std::string("bad/") + c.file));
    try {
        w.LoadSceneNow(0);
        // Reached only when nothing was thrown. It records a failure without leaving the test, so
        // the checks on the world below still run.
        ADD_FAILURE() << "loaded";
    } catch (const SceneError& e) {
        EXPECT_THAT(e.what(), StartsWith(c.message));
    }
    // The count alone would miss an exchange of one scene for another of equal size, so the active
    // scene's name and one known object are checked as well.
    EXPECT_EQ(w.objects().size(), before);
    EXPECT_EQ(w.GetActiveScene().name, "second");
    EXPECT_TRUE(w.Find("Level2"));
    // gtest evaluates the streamed part only when the check fails, which here means the list is
    // not empty, so front() is never called on an empty list.
    EXPECT_TRUE(Events().empty()) << Events().front();  // nothing woke
    // A further frame gives anything the failed load might have left queued the chance to appear.
    // The count must still match the baseline.
    w.Step(1 / 60.f);
    EXPECT_EQ(w.objects().size(), before);
}

// Makes one test per row, so a new malformed case needs only its file under assets/bad/ and a line
// in the table.
INSTANTIATE_TEST_SUITE_P(SceneMalformed, SceneErrors, ::testing::ValuesIn(kBadScenes));

// Covers LoadScene, where the failure arrives through the log. Neither the call nor the step
// stands in a try block, so an exception escaping from either would fail the test.
TEST(SceneErrorsAtRuntime, AFailedLoadSceneIsLoggedAndTheSceneStays) {
    World w;
    std::vector<std::string> errors;
    // Keeps error entries only, so that messages of other levels cannot upset the exact count
    // checked below.
    w.log().AddSink([&](LogLevel level, const std::string& s) {
        if (level == LogLevel::Error) errors.push_back(s);
    });
    auto lib = AssetLibrary::Open(AssetsDir());
    w.SetSceneSource(lib);
    w.LoadSceneNow(1);
    // Swapped after Level2 has been loaded: from here on index 0 is the malformed file, and Level2
    // is what must survive.
    w.SetSceneSource(AssetLibrary::SingleScene(AssetsDir(), "bad/wrong_value.json"));
    w.LoadScene(0);
    w.Step(1 / 60.f);
    // An ASSERT rather than an EXPECT, because the next line reads errors[0] and must not run on
    // an empty list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], StartsWith("bad/wrong_value.json: /objects/0/"));
    EXPECT_TRUE(w.Find("Level2"));
}

// Each folder holds one way for the build list to be wrong, and the message has to point at the
// entry by its index. In missing_scene the fault is in the second entry, hence /scenes/1. For
// duplicate_name the pointer is also /scenes/1, the later of the two entries, not the first.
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
            // The result is dropped on purpose: the list is checked while opening, before any
            // scene is asked for.
            AssetLibrary::Open(dir + c.folder);
            ADD_FAILURE() << "opened";
        } catch (const SceneError& e) {
            EXPECT_THAT(e.what(), StartsWith(c.message));
        }
    }
    // SingleScene also refuses an absent file at once, without waiting for a load.
    EXPECT_THROW(AssetLibrary::SingleScene(AssetsDir(), "scenes/none.json"), SceneError);
    // The temporary world lives until the end of the full expression, so the reference handed to
    // Load stays valid for the whole call.
    EXPECT_THROW(AssetLibrary::Open(AssetsDir())->Load(*std::make_unique<World>(), 2), SceneError);
}

// The names try parent steps at the front, in the middle and alone, an absolute path, a backslash,
// an empty name, a control character and a dollar sign. All must fail on the text of the name,
// with the same opening words.
TEST(SceneTemplateNames, NamesThatCouldLeaveTheAssetsFolderAreRejected) {
    auto lib = AssetLibrary::Open(AssetsDir());
    // The message shows a control character escaped, so it stays on one line.
    struct Case {
        const char* name;
        // Differs from name in one row only: the newline after "cycle/A" must be shown as two
        // characters, a backslash and an n.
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
            // The closing quote is part of the expected prefix, so the name must be shown in full
            // with nothing added. For the empty name this is a pair of quotes with nothing between
            // them.
            EXPECT_THAT(e.what(), StartsWith("bad template name \"" + std::string(c.shown) + "\""));
        }
    }
    // The same library must still load a good name after all the refusals, which also rules out a
    // check that simply refuses everything.
    EXPECT_TRUE(lib->LoadTemplate("Bullet"));
}

// "Evil" and "elsewhere/Evil" look harmless as text, so a check on the name alone lets them
// through. They can be refused only by finding out where the path really leads on disk.
TEST(SceneTemplateNames, ALinkOutOfTheAssetsFolderIsRejected) {
    namespace fs = std::filesystem;
    fs::path base = fs::path(::testing::TempDir()) / "scene_link_test";
    // Clears what an interrupted run may have left. Without this, create_symlink would throw
    // because the link already exists.
    fs::remove_all(base);
    fs::create_directories(base / "assets" / "templates");
    fs::create_directories(base / "outside");
    // A well-formed template, so its place outside the assets folder is the only reason left to
    // refuse it. The stream is a temporary that closes at the end of the statement, so the file is
    // complete before the library reads it.
    std::ofstream(base / "outside" / "Evil.json") << R"({ "template": { "name": "Evil" } })";
    std::ofstream(base / "assets" / "templates" / "Fine.json")
        << R"({ "template": { "name": "Fine" } })";
    // Two ways out are tried: a link to the file itself, and on the next line a link to the folder
    // that contains it.
    fs::create_symlink(base / "outside" / "Evil.json", base / "assets" / "templates" / "Evil.json");
    fs::create_directory_symlink(base / "outside", base / "assets" / "templates" / "elsewhere");

    fs::create_directories(base / "assets" / "scenes");
    // Opening a library needs a build list with at least one scene that exists, so the smallest
    // valid pair is written here.
    std::ofstream(base / "assets" / "scenes" / "s.json") << R"({ "objects": [] })";
    std::ofstream(base / "assets" / "build.json") << R"({ "scenes": ["scenes/s.json"] })";

    auto lib = AssetLibrary::Open((base / "assets").string());
    // An ordinary file beside the links must still load, so the refusals below are due to the
    // links and not to the folder as a whole.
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
    // remove_all deletes a link itself and does not follow it.
    fs::remove_all(base);
}

// One function checks both kinds of file and reports faults by exception, with paths relative to
// the assets folder given as its second argument.
TEST(SceneCheckFile, ChecksScenesAndTemplatesByTheirContent) {
    World w;
    const std::string a = AssetsDir();
    EXPECT_NO_THROW(CheckAssetFile(a + "/scenes/main.json", a));
    EXPECT_NO_THROW(CheckAssetFile(a + "/templates/Gun.json", a));
    // w was made first and must be current again once the checks return; the next line makes sure
    // that none of the checked objects ended up in it.
    EXPECT_EQ(World::Current(), &w);  // checking works in a world of its own
    EXPECT_TRUE(w.objects().empty());

    // Turns the outcome into text so that each case below is a single line. A file that passes
    // gives "no error", which matches none of the expected prefixes and so fails the check.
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
    // Checking A leads to B, and B names A again while A is still being loaded. The error
    // therefore names B's file, although A's was the one asked for.
    EXPECT_THAT(messageOf("templates/cycle/A.json"),
                StartsWith("templates/cycle/B.json: /template/children/0/components/SceneProbe/"
                           "shot: template cycle: cycle/A -> cycle/B -> cycle/A"));
    EXPECT_THAT(messageOf("templates/bad/WrongValue.json"),
                StartsWith("templates/bad/WrongValue.json: /template/children/0/"));
    // The build list is valid JSON but neither a scene nor a template, so it is refused for its
    // shape.
    EXPECT_THAT(messageOf("build.json"), StartsWith("build.json: expected a scene"));
    EXPECT_THAT(messageOf("no_such.json"), StartsWith("no_such.json: cannot read the file"));
}

namespace {

namespace fs = std::filesystem;

// An assets folder of its own under the test temp folder, removed at the end.
struct ScratchAssets {
    fs::path root;
    // The name keeps the folders of different tests apart, so tests run side by side do not delete
    // each other's files. A folder left by an earlier run is emptied first.
    explicit ScratchAssets(const std::string& name)
        : root(fs::path(::testing::TempDir()) / ("scene_limits_" + name)) {
        fs::remove_all(root);
        // An ofstream does not create folders, so those the tests write into are made here.
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates" / "chain");
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early.
    ~ScratchAssets() { fs::remove_all(root); }
    // The path is relative to the root. The temporary stream closes at the end of the statement,
    // so a Load that follows sees the whole text.
    void Write(const std::string& file, const std::string& text) const {
        std::ofstream(root / file) << text;
    }
    // Loads scenes/`file` into a fresh world: the message of the load's SceneError, or "".
    std::string Load(const std::string& file, size_t* objects = nullptr) const {
        // The world is local to the call, so the object count below belongs to this scene alone
        // and nothing carries over between loads.
        World w;
        w.SetSceneSource(AssetLibrary::SingleScene(root.string(), "scenes/" + file));
        try {
            w.LoadSceneNow(0);
        } catch (const SceneError& e) {
            return e.what();
        }
        // Written only after a successful load; on an error the caller's number stays as it was.
        if (objects) *objects = w.objects().size();
        return {};
    }
};

// A root with `depth` objects nested under it, one child each.
std::string NestedScene(int depth) {
    // Builds the text from the inside out: it starts with the leaf and wraps it once per turn,
    // counting down, so the outermost object is N1. A depth of 2 gives N1 > N2 > Leaf, three
    // objects; a depth of 0 gives the leaf alone.
    std::string tree = R"({ "name": "Leaf" })";
    for (int i = depth; i > 0; --i)
        tree = R"({ "name": "N)" + std::to_string(i) + R"(", "children": [)" + tree + "] }";
    return R"({ "objects": [)" + tree + "] }";
}

}  // namespace

// The documented limits: 30 levels of children under a root object (64 levels of JSON in
// all), and chains of at most 16 templates naming templates.
TEST(SceneLimits, NestingLoadsUpToItsLimitAndStopsOneLevelPast) {
    // Each level of children costs two levels of JSON, its list and its object. The top object,
    // the "objects" list and the root object take 3, so a leaf 30 levels down is at 3 + 60 = 63
    // and fits, while one 31 levels down is at 65, past the limit of 64.
    ScratchAssets assets("nesting");
    assets.Write("scenes/deepest.json", NestedScene(30));
    assets.Write("scenes/too_deep.json", NestedScene(31));
    size_t objects = 0;
    EXPECT_EQ(assets.Load("deepest.json", &objects), "");
    // Thirty wrapping objects and the leaf.
    EXPECT_EQ(objects, 31u);
    EXPECT_THAT(assets.Load("too_deep.json"),
                AllOf(StartsWith("scenes/too_deep.json: /objects/0/children/0/"),
                      HasSubstr("nested more than 64 levels deep")));
    // Far past the limit (a stack overflow once) it is the same one-line error, found as
    // soon as the parser reaches the limit.
    assets.Write("scenes/abyss.json",
                 "{\"objects\": " + std::string(200000, '[') + std::string(200000, ']') + "}");
    EXPECT_THAT(assets.Load("abyss.json"), HasSubstr("nested more than 64 levels deep"));
}

TEST(SceneLimits, TemplateChainsStopAtSixteen) {
    // 16 is the longest chain that loads and 17 the shortest that fails. 500 must give the same
    // error as 17, so the loader has to stop at the limit and not follow the chain to its end.
    for (const int length : {16, 17, 500}) {
        SCOPED_TRACE(length);
        // Made inside the loop so that each length starts with an empty folder and cannot pick up
        // links written for another.
        ScratchAssets assets("chain");
        for (int i = 0; i < length; ++i) {
            // Each template names the next, and the last gets an empty string, which ends the
            // chain. For a length of 16 the files are T0 to T15, and T15 names nothing.
            const std::string next = i + 1 < length
                                         ? R"(, "components": { "SceneProbe": { "shot": "chain/T)" +
                                               std::to_string(i + 1) + R"(" } })"
                                         : "";
            assets.Write(
                "templates/chain/T" + std::to_string(i) + ".json",
                R"({ "template": { "name": "T)" + std::to_string(i) + "\"" + next + " } }");
        }
        assets.Write(
            "scenes/s.json",
            R"({ "objects": [{ "name": "S", "components": { "SceneProbe": { "shot": "chain/T0" } } }] })");
        const std::string error = assets.Load("s.json");
        if (length <= kMaxTemplateDepth) {
            EXPECT_EQ(error, "");
        } else {
            // With T0 as the first, T15 is the sixteenth and last allowed. The fault is its
            // reference to T16, so T15's file is the one named, and the chain printed ends with
            // T16.
            EXPECT_THAT(error, AllOf(StartsWith("templates/chain/T15.json: /template/components/"
                                                "SceneProbe/shot: templates nested more than 16 "
                                                "deep: chain/T0 -> chain/T1 -> "),
                                     HasSubstr("-> chain/T15 -> chain/T16")));
            // The message lists 17 names and must still be a single line.
            EXPECT_EQ(error.find('\n'), std::string::npos);
        }
    }
}

// Uses a flat file of great width, where the limits on depth play no part: first a long list of
// objects, then a long run of keys in one object.
TEST(SceneLimits, FiftyThousandSiblingsLoadAndARepeatedKeyAmongThemIsFound) {
    ScratchAssets assets("siblings");
    std::string objects;
    // The comma goes before every item but the first, since JSON allows none at the end of a list.
    for (int i = 0; i < 50000; ++i)
        objects += (i ? ",{\"name\":\"O" : "{\"name\":\"O") + std::to_string(i) + "\"}";
    assets.Write("scenes/wide.json", "{\"objects\":[" + objects + "]}");
    size_t count = 0;
    EXPECT_EQ(assets.Load("wide.json", &count), "");
    EXPECT_EQ(count, 50000u);

    // The last of 50,000 keys repeats the first.
    std::string fields;
    // Every entry ends with a comma, and the repeated "k0" appended below completes the object.
    // The two equal keys stand as far apart as possible, so comparing neighbours would not find
    // them.
    for (int i = 0; i < 50000; ++i) fields += "\"k" + std::to_string(i) + "\":1,";
    assets.Write("scenes/keys.json", R"({"objects":[{"name":"A","components":{"SceneProbe":{)" +
                                         fields + R"("k0":2}}}]})");
    EXPECT_EQ(
        assets.Load("keys.json"),
        R"(scenes/keys.json: /objects/0/components/SceneProbe/k0: duplicate key "k0" (each key may appear once per object))");
}

// Levels made in code (and `navbake`) bake without a scene file: the bake itself refuses a
// level past the bounds instead of handing it to Recast.
TEST(NavBakeBounds, TheBakeItselfRefusesALevelPastTheBounds) {
    // A level square with sides of 2 * half, centred on the point, as two triangles of three
    // corners each. Both are wound so that (b - a) x (c - a) points up along +y; a change in the
    // order of the corners would turn the floor over.
    auto quad = [](float x, float y, float z, float half) {
        return std::vector<Vector3>{{x - half, y, z - half}, {x + half, y, z + half},
                                    {x + half, y, z - half}, {x - half, y, z - half},
                                    {x - half, y, z + half}, {x + half, y, z + half}};
    };
    // Each case sets a small piece at `far` beside a floor 20 units wide. In the first, the width
    // gives 20 / 0.15, rounded up to 134 cells, and z runs from -10 to 100001, so 100011 / 0.15 =
    // 666740 cells. In the height case, 100000 / 0.1 = 1000000 layers.
    struct Case {
        Vector3 far;
        const char* message;
    } cases[] = {
        {{0, 0, 1e5f}, "its footprint needs 134 x 666740 cells of 0.15"},
        {{0, 0, 1e9f}, "its footprint needs"},
        {{1e6f, 0, 1e6f}, "its footprint needs"},
        {{0, 1e5f, 0}, "its height needs 1000000 layers of 0.1 (limit 8191)"},
        // An infinite scale times a zero of the rotation: not a number, which every
        // comparison passes over (a crash inside Recast once).
        {{std::numeric_limits<float>::quiet_NaN(), 0, 0}, "reaches past the largest number"},
        {{std::numeric_limits<float>::infinity(), 0, 0}, "reaches past the largest number"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        NavBakeInput input;
        input.AddShape(quad(0, 0, 0, 10), 0);
        input.AddShape(quad(c.far.x, c.far.y, c.far.z, 1), 0);
        NavMeshTiles tiles;
        std::string error;
        // The bake reports by return value and text, not by exception, and must leave the output
        // empty when it refuses.
        EXPECT_FALSE(BakeNavMeshTiles(input, NavBakeSettings{}, tiles, error));
        EXPECT_THAT(error,
                    AllOf(StartsWith("the level is too large to bake: "), HasSubstr(c.message)));
        EXPECT_TRUE(tiles.empty());
    }
    // Within the bounds the same two pieces bake.
    NavBakeInput near;
    near.AddShape(quad(0, 0, 0, 10), 0);
    // Here z runs from -10 to 310, so 320 / 0.15 rounds up to 2134 cells. 134 x 2134 is 285956
    // cells, well under the limit of 4194304.
    near.AddShape(quad(0, 0, 300, 10), 0);
    NavMeshTiles tiles;
    std::string error;
    EXPECT_TRUE(BakeNavMeshTiles(near, NavBakeSettings{}, tiles, error)) << error;
}
