/*
 * Turns scene and template JSON into game objects, and checks such files without running a game.
 * Open or SingleScene fills three parallel lists, indexed by build index, and Load parses one
 * scene and builds it in the given world. Template names met while building come back through
 * LoadTemplate, which caches finished templates and uses loading_, the stack of templates being
 * compiled, to detect cycles and limit depth. Each template is proved by a trial build in a
 * scratch world before it is cached. Errors are labelled with the file they belong to.
 */
#include "engine/scene/asset_library.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/input_file.h"
#include "engine/core/reflection.h"
#include "engine/core/world_internal.h"
#include "engine/navigation/bake_bounds.h"
#include "engine/scene/scene_json.h"
#include "engine/scene/tree_builder.h"

namespace hs {

namespace fs = std::filesystem;

namespace {

// Checking builds objects in a world of its own; game code keeps reaching its own world.
struct ScratchWorld {
    // Notes the current world on construction and makes it current again on destruction, also when
    // a check throws.
    struct KeepCurrent {
        World* saved = World::Current();
        ~KeepCurrent() {
            if (saved) saved->MakeCurrent();
        }
    } keep;
    // Must stay declared after `keep`: members are built in order and destroyed in reverse, so the
    // old world is noted before this one exists and restored after it is gone.
    World world;
};

[[noreturn]] void FailIn(const std::string& label, const std::string& what) {
    throw FileSceneError(label + ": " + what);
}

// A document's top level must be an object holding exactly `key`.
const Json& TopLevel(const Json& doc, const std::string& label, const std::string& key,
                     const std::string& shape) {
    if (!doc.is_object()) FailIn(label, "expected " + shape + ", got " + DescribeJson(doc));
    // Unknown keys are refused before a missing one is reported, so a misspelt key is named in the
    // error rather than hidden behind "missing".
    for (auto& [k, v] : doc.items())
        if (k != key)
            FailIn(label,
                   PointerAppend("", k) + ": unknown key \"" + k + "\" (expected " + shape + ")");
    if (!doc.contains(key)) FailIn(label, "missing \"" + key + "\" (expected " + shape + ")");
    return doc.at(key);
}

// Compares resolved paths element by element, not as text, so "assets2/x.json" is not taken to lie
// inside "assets". The folder counts as inside itself.
bool IsInside(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    fs::path f = fs::weakly_canonical(file, ec);
    fs::path d = fs::weakly_canonical(folder, ec);
    auto [di, fi] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    // A trailing separator makes the last element of `d` empty.
    return di == d.end() || (std::next(di) == d.end() && di->empty());
}

// The slash allows templates in subfolders; backslashes, colons and non-ASCII bytes are refused.
bool IsTemplateNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ' ' || c == '.' || c == '/' || c == '-';
}

// The assets folder a caller named; none means the working folder.
std::string RootOf(const std::string& assetsDir) {
    return assetsDir.empty() ? "." : assetsDir;
}

// `path` as shown in messages: relative to the assets folder `root` when it lies inside.
std::string LabelIn(const std::string& root, const std::string& path) {
    if (!IsInside(path, root)) return path;
    std::error_code ec;
    fs::path rel = fs::relative(fs::weakly_canonical(path, ec), fs::weakly_canonical(root, ec), ec);
    return ec || rel.empty() ? path : rel.generic_string();
}

// Drops the folders and the last extension: "scenes/Level1.json" gives "Level1".
std::string StemOf(const std::string& path) {
    return fs::path(path).stem().string();
}

// Builds the planned objects and returns the roots; `resolve` supplies the template for each name
// met on the way. Any exception leaves through RethrowInFile with the label.
std::vector<GameObject*> BuildPlans(World& world, const std::vector<const ObjectPlan*>& plans,
                                    const std::string& label,
                                    TreeBuilder::TemplateResolver resolve) {
    TreeBuilder builder(world, std::move(resolve));
    try {
        return builder.Build(plans, nullptr);
    } catch (...) {
        RethrowInFile(label);
    }
}

}  // namespace

// ---------------------------------------------------------------- the build

std::shared_ptr<AssetLibrary> AssetLibrary::Open(const std::string& assetsDir,
                                                 const std::string& buildFile) {
    return Open(assetsDir, buildFile,
                ReadJsonFile((fs::path(RootOf(assetsDir)) / buildFile).string(), buildFile));
}

// Checks every entry before returning, so a caller gets either a complete library or an exception.
// The scene files are only tested for being readable here; their contents are parsed by Load.
std::shared_ptr<AssetLibrary> AssetLibrary::Open(const std::string& assetsDir,
                                                 const std::string& buildFile, const Json& build) {
    auto lib = std::make_shared<AssetLibrary>();
    lib->root_ = RootOf(assetsDir);
    const std::string& label = buildFile;
    const std::string shape = "{\"scenes\": [\"scenes/<name>.json\", ...]}";
    const Json& list = TopLevel(build, label, "scenes", shape);
    if (!list.is_array())
        FailIn(label, "/scenes: expected a list of scene file paths, got " + DescribeJson(list));
    if (list.empty())
        FailIn(label, "/scenes: the build lists no scenes (index 0 is the boot scene)");
    for (size_t i = 0; i < list.size(); ++i) {
        // The place in the build file as a JSON pointer: the third entry is "/scenes/2".
        std::string at = "/scenes/" + std::to_string(i);
        if (!list[i].is_string())
            FailIn(label, at + ": expected a scene file path, got " + DescribeJson(list[i]));
        std::string file = list[i].get<std::string>();
        fs::path full = fs::path(lib->root_) / file;
        bool missing = false;
        // The initialiser runs before the condition, so `missing` is already set when it is
        // tested, and `why` stays in scope for the else branch.
        if (std::string why = InputFileProblem(full.string(), &missing); missing)
            FailIn(label, at + ": scene file \"" + file + "\" not found in " + lib->root_);
        else if (!why.empty())
            FailIn(label, at + ": scene file \"" + file + "\" cannot be read (" + why + ")");
        // Names come from the stem alone, so "scenes/a/Main.json" and "scenes/b/Main.json" clash
        // although their paths differ.
        std::string name = StemOf(file);
        auto dup = std::find(lib->names_.begin(), lib->names_.end(), name);
        if (dup != lib->names_.end())
            FailIn(label, at + ": a second scene named \"" + name + "\" (first at /scenes/" +
                              std::to_string(dup - lib->names_.begin()) +
                              "); scene names must be unique");
        // The three lists grow together: one index must give the label, the full path and the name
        // of the same scene.
        lib->scenes_.push_back(file);
        lib->files_.push_back(full.string());
        lib->names_.push_back(name);
    }
    return lib;
}

std::shared_ptr<AssetLibrary> AssetLibrary::SingleScene(const std::string& assetsDir,
                                                        const std::string& sceneFile) {
    // As given, else inside the assets folder; something that is there but cannot be read
    // (a folder, a device) is refused here, before anything runs.
    std::string text, why;
    bool missing = false;
    // Leaves its result in text, why and missing. A success clears the last two, so a second
    // attempt wipes out the failure of the first.
    auto read = [&](const fs::path& path) {
        try {
            text = ReadInputFile(path.string());
            why.clear();
            missing = false;
        } catch (const InputFileError& e) {
            why = e.what();
            missing = e.missing();
        }
    };
    fs::path file = sceneFile;
    read(file);
    // Only a missing file leads to the assets folder; one that exists but cannot be read keeps its
    // own error. An absolute path is not retried, because joining it to the root would give the
    // same path again.
    if (missing && !file.is_absolute()) {
        fs::path inAssets = fs::path(RootOf(assetsDir)) / sceneFile;
        read(inAssets);
        // If both places lack the file, the path stays as the caller gave it and `why` holds the
        // second failure.
        if (!missing) file = inAssets;
    }
    if (!why.empty())
        FailIn(sceneFile,
               "cannot read the file (" + (missing ? std::string("no such file") : why) + ")");
    return SingleScene(assetsDir, file.string(), std::move(text));
}

std::shared_ptr<AssetLibrary> AssetLibrary::SingleScene(const std::string& assetsDir,
                                                        const std::string& sceneFile,
                                                        std::string text) {
    auto lib = std::make_shared<AssetLibrary>();
    lib->root_ = RootOf(assetsDir);
    // LabelOf reads root_, so root_ has to be set first.
    lib->scenes_.push_back(lib->LabelOf(sceneFile));
    lib->files_.push_back(sceneFile);
    lib->names_.push_back(StemOf(sceneFile));
    // Index 0 is the sole scene; its first Load takes this text instead of reading the file again.
    lib->readAhead_[0] = std::move(text);
    return lib;
}

std::string AssetLibrary::LabelOf(const std::string& path) const {
    return LabelIn(root_, path);
}

int AssetLibrary::SceneCount() const {
    return static_cast<int>(scenes_.size());
}

// An index outside the build gives an empty name, not an error.
std::string AssetLibrary::SceneName(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= SceneCount()) return {};
    return names_[buildIndex];
}

// Tries the text as a build index first, then as a scene name; -1 when neither fits. With three
// scenes, "1" is the scene at index 1, while "7" is out of range and can only match a scene named
// "7".
int AssetLibrary::FindScene(std::string_view indexOrName) const {
    // Nine digits at most keeps std::stoi from overflowing an int: 999999999 still fits. Longer
    // digit strings are treated as names.
    bool digits = !indexOrName.empty() && indexOrName.size() <= 9 &&
                  std::all_of(indexOrName.begin(), indexOrName.end(),
                              [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        int index = std::stoi(std::string(indexOrName));
        if (index < SceneCount()) return index;
    }
    for (int i = 0; i < SceneCount(); ++i)
        if (names_[i] == indexOrName) return i;
    return -1;
}

// ---------------------------------------------------------------- scenes

std::vector<GameObject*> AssetLibrary::Load(World& world, int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount())
        throw SceneError("build index " + std::to_string(buildIndex) + " is not in the build (" +
                         std::to_string(SceneCount()) + " scenes)");
    const std::string& label = scenes_[buildIndex];
    Json doc;
    if (auto kept = readAhead_.find(buildIndex); kept != readAhead_.end()) {
        // Read when the build was made; a later load of the scene reads the file anew.
        const std::string text = std::move(kept->second);
        // The text is moved out first, since erasing destroys the map entry. The entry is used up
        // even if parsing then fails.
        readAhead_.erase(kept);
        doc = ParseJsonText(text, label);
    } else {
        doc = ReadJsonFile(files_[buildIndex], label);
    }
    return BuildScene(world, label, doc);
}

// Works in three stages: parse every object into a plan, build the plans, then test the result
// against the navigation bake's limits. A malformed object is thus reported before anything is
// built.
std::vector<GameObject*> AssetLibrary::BuildScene(World& world, const std::string& label,
                                                  const Json& doc) {
    std::vector<ObjectPlan> plans;
    try {
        const Json& objects = TopLevel(doc, label, "objects", "{\"objects\": [...]}");
        if (!objects.is_array())
            throw SceneError("/objects: expected a list of objects, got " + DescribeJson(objects));
        plans.reserve(objects.size());
        for (size_t i = 0; i < objects.size(); ++i)
            plans.push_back(ParseObject(objects[i], "/objects/" + std::to_string(i), true));
    } catch (...) {
        RethrowInFile(label);
    }
    // These pointers refer into `plans`, so they are taken after its last push_back; growing the
    // vector later could leave them dangling.
    std::vector<const ObjectPlan*> order;
    for (const ObjectPlan& p : plans) order.push_back(&p);
    std::vector<GameObject*> roots = BuildPlans(
        world, order, label, [this](const std::string& name) { return LoadTemplate(name); });
    // A level the navigation bake could not afford is refused here, before it replaces the
    // running scene (and at `check`, which loads the same way).
    if (std::string problem = NavBakeBoundsProblem(roots); !problem.empty()) {
        // The throw below returns no roots to the caller, so the objects just built must be
        // discarded here or they would be left in the world.
        WorldAccess::DiscardDetached(world, roots);
        FailIn(label, problem);
    }
    return roots;
}

// ---------------------------------------------------------------- templates

std::string AssetLibrary::TemplatePath(const std::string& name) const {
    // Throws every time, so each check below may rely on the earlier ones having passed;
    // name.front() needs the name not to be empty.
    auto bad = [&](const std::string& why) {
        throw SceneError("bad template name \"" + name + "\": " + why);
    };
    if (name.empty()) bad("it is empty");
    if (!std::all_of(name.begin(), name.end(), IsTemplateNameChar))
        bad("only letters, digits, spaces and _ . / - are allowed");
    // Refuses two dots in a row anywhere, so "a..b" fails as well as "../a".
    if (name.find("..") != std::string::npos) bad("\"..\" is not allowed");
    if (name.front() == '/') bad("it must not start with \"/\"");
    fs::path file = fs::path(root_) / "templates" / (name + ".json");
    // Symbolic links could still lead elsewhere: the real file must be in the assets folder.
    if (!IsInside(file, root_)) bad("it leads outside the assets folder");
    return file.string();
}

// Turns a read failure into a SceneError naming the template, the type PreloadNamedTemplates
// catches.
std::string AssetLibrary::ReadTemplateText(const std::string& name, const std::string& path) {
    try {
        return ReadInputFile(path);
    } catch (const InputFileError& e) {
        if (e.missing())
            throw SceneError("missing template \"" + name + "\" (no file templates/" + name +
                             ".json)");
        throw SceneError("template \"" + name + "\": cannot read templates/" + name + ".json (" +
                         e.what() + ")");
    }
}

std::shared_ptr<const TemplateDoc> AssetLibrary::LoadTemplate(const std::string& name) {
    // A template enters the cache only once compiled, so one still being compiled is not found
    // here and reaches the cycle check below.
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    auto open = std::find(loading_.begin(), loading_.end(), name);
    if (open != loading_.end()) {
        std::string chain;
        // The chain starts at the repeated name, not at the outermost template. With X, A and B
        // open and A asked for again, the message reads "A -> B -> A".
        for (auto it = open; it != loading_.end(); ++it) chain += *it + " -> ";
        throw SceneError("template cycle: " + chain + name);
    }
    // Each template being checked holds a scratch world of its own until the templates it
    // names are checked, so a long chain would cost memory (and stack) without end.
    if (loading_.size() >= static_cast<size_t>(kMaxTemplateDepth)) {
        std::string chain;
        for (const std::string& outer : loading_) chain += outer + " -> ";
        throw SceneError("templates nested more than " + std::to_string(kMaxTemplateDepth) +
                         " deep: " + chain + name);
    }
    const std::string path = TemplatePath(name);
    const std::string label = "templates/" + name + ".json";
    auto doc =
        LoadTemplateFile(name, path, label, ParseJsonText(ReadTemplateText(name, path), label));
    // Reached only when compiling succeeded, so a failed template is not cached and a later
    // request tries it again.
    templates_[name] = doc;
    return doc;
}

// Compiles a document that is already parsed and does not put it in templates_; LoadTemplate does
// that for its own results.
std::shared_ptr<const TemplateDoc> AssetLibrary::LoadTemplateFile(const std::string& name,
                                                                  const std::string& path,
                                                                  const std::string& label,
                                                                  const Json& doc) {
    const Json& object = TopLevel(doc, label, "template", "{\"template\": {...}}");
    return CompileTemplate(name, path, label, object);
}

// For a template with no file of its own: the path stays empty and the result is not cached under
// the name. Templates it names are still loaded from files.
std::shared_ptr<const TemplateDoc> AssetLibrary::TemplateFromJson(const std::string& name,
                                                                  const Json& object) {
    return CompileTemplate(name, {}, "template \"" + name + "\"", object);
}

// Parses the object into a plan, then proves the plan by building it once. The name must be on
// loading_ before any nested template is loaded, or a cycle back to this one would go unseen.
std::shared_ptr<const TemplateDoc> AssetLibrary::CompileTemplate(const std::string& name,
                                                                 const std::string& path,
                                                                 const std::string& label,
                                                                 const Json& object) {
    auto doc = std::make_shared<TemplateDoc>();
    doc->name = name;
    doc->file = path;
    doc->root = object;
    try {
        doc->plan = std::make_shared<const ObjectPlan>(ParseObject(object, "/template", true));
    } catch (...) {
        RethrowInFile(label);
    }

    // A trial copy, built and thrown away, checks the field values and references; the
    // templates its fields name are loaded on the way (and a cycle back to this one found).
    loading_.push_back(name);
    // Pops the name even when a check throws; a name left on the stack would make the next request
    // for it look like a cycle.
    struct PopOnExit {
        std::vector<std::string>& v;
        ~PopOnExit() { v.pop_back(); }
    } pop{loading_};
    // The templates it names are checked first, so a chain of templates holds one scratch
    // world at a time rather than one a link.
    PreloadNamedTemplates(*doc->plan);
    ScratchWorld scratch;
    std::vector<GameObject*> roots =
        BuildPlans(scratch.world, {doc->plan.get()}, label, [&](const std::string& n) {
            // Templates preloaded above come straight from the cache. One that failed there is
            // tried again here, and this time its error reaches the caller. Each resolved template
            // is also kept in the document, under the name its fields use.
            auto nested = LoadTemplate(n);
            doc->templates[n] = nested;
            return nested;
        });
    WorldAccess::DiscardDetached(scratch.world, roots);
    return doc;
}

// Finds template fields by comparing type names, single or in a list, and loads what they name,
// descending into child objects. It reports nothing itself: it is there to fill the cache before
// the trial build.
void AssetLibrary::PreloadNamedTemplates(const ObjectPlan& plan) {
    static const std::string kOne = Codec<Template>::Name();
    static const std::string kList = Codec<std::vector<Template>>::Name();
    auto preload = [&](const Json& value) {
        // Values that are not strings are left for the trial build to judge.
        if (!value.is_string() || unpreloadable_.count(value.get<std::string>())) return;
        try {
            LoadTemplate(value.get<std::string>());
        } catch (const SceneError&) {
            // Reported by the trial copy, with the place of the field that names it; not tried
            // here again, so a failing chain is not walked twice a link.
            unpreloadable_.insert(value.get<std::string>());
        }
    };
    for (const ComponentPlan& c : plan.components)
        for (const FieldPlan& f : c.fields) {
            if (f.field->typeName == kOne) preload(f.value);
            if (f.field->typeName == kList && f.value.is_array())
                for (const Json& v : f.value) preload(v);
        }
    for (const ObjectPlan& child : plan.children) PreloadNamedTemplates(child);
}

// ---------------------------------------------------------------- checking one file

void CheckAssetFile(const std::string& path, const std::string& assetsDir) {
    std::string text;
    try {
        text = ReadInputFile(path);
    } catch (const InputFileError& e) {
        throw FileSceneError(LabelIn(RootOf(assetsDir), path) + ": cannot read the file (" +
                             e.what() + ")");
    }
    CheckAssetFile(path, assetsDir, text);
}

// Sets up a throwaway library just far enough for the check, and picks scene or template by the
// top-level key. A document with both keys takes the scene branch, where TopLevel refuses
// "template" as unknown.
void CheckAssetFile(const std::string& path, const std::string& assetsDir, std::string_view text) {
    AssetLibrary lib;
    lib.root_ = RootOf(assetsDir);
    const std::string label = lib.LabelOf(path);
    Json doc = ParseJsonText(text, label);
    if (doc.is_object() && doc.contains("objects")) {
        lib.scenes_ = {label};
        lib.files_ = {path};
        lib.names_ = {StemOf(path)};
        ScratchWorld scratch;
        // The check is the build itself: any error is thrown from BuildScene, and a successful
        // result is discarded at once.
        WorldAccess::DiscardDetached(scratch.world, lib.BuildScene(scratch.world, label, doc));
        return;
    }
    if (doc.is_object() && doc.contains("template")) {
        // Under templates/ the file is checked by the name others use for it, so a cycle
        // through it reads as it would in a game.
        std::string name = StemOf(path);
        const std::string prefix = "templates/";
        // The 5 is the length of ".json". For "templates/enemies/Boss.json", 27 characters,
        // substr(10, 12) gives "enemies/Boss", where the stem alone would be "Boss".
        if (label.rfind(prefix, 0) == 0 && label.size() > prefix.size() + 5 &&
            label.ends_with(".json"))
            name = label.substr(prefix.size(), label.size() - prefix.size() - 5);
        // Compiles the text passed in rather than calling LoadTemplate, which would read the file
        // again by name.
        lib.LoadTemplateFile(name, path, label, doc);
        return;
    }
    FailIn(label,
           "expected a scene {\"objects\": [...]} or a template {\"template\": {...}}, got " +
               (doc.is_object() ? std::string("an object without either key") : DescribeJson(doc)));
}

}  // namespace hs
