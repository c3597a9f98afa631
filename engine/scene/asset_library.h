#pragma once
// The assets folder: the ordered build list (build.json), scene files and templates.
// Loading is strict: every problem is a SceneError naming the file and the JSON path,
// and nothing is created when a scene or template is invalid.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/codec.h"
#include "engine/core/world.h"
#include "engine/scene/scene_plan.h"

namespace hs {

// The longest chain of templates naming templates (a gun naming its bullet naming its trail is
// a chain of 3).
inline constexpr int kMaxTemplateDepth = 16;

// A validated template document (an object tree) ready to be instantiated.
struct TemplateDoc {
    std::string name;  // as referenced, e.g. "shooter/Bullet"
    std::string file;  // path of the file it came from
    Json root;         // the object tree
    // The checked tree every copy is built from (empty for a document made by hand, which
    // is then checked at each copy).
    std::shared_ptr<const ObjectPlan> plan;
    // The templates named by its fields (at any depth), already loaded and checked.
    std::map<std::string, std::shared_ptr<const TemplateDoc>> templates;
};

class AssetLibrary : public SceneSource {
  public:
    // Reads `assetsDir`/`buildFile`. Throws SceneError.
    static std::shared_ptr<AssetLibrary> Open(const std::string& assetsDir,
                                              const std::string& buildFile = "build.json");
    // The same for the build list `build`, already read from `assetsDir`/`buildFile`.
    static std::shared_ptr<AssetLibrary> Open(const std::string& assetsDir,
                                              const std::string& buildFile, const Json& build);
    // A build of one scene file (for running or checking a single scene). Throws SceneError.
    // `sceneFile` is a path as given (absolute or from the working folder) or relative to
    // `assetsDir`. The file is read here, and its first load uses what was read.
    static std::shared_ptr<AssetLibrary> SingleScene(const std::string& assetsDir,
                                                     const std::string& sceneFile);
    // The same for the scene file at path `sceneFile` whose content `text` was already read.
    static std::shared_ptr<AssetLibrary> SingleScene(const std::string& assetsDir,
                                                     const std::string& sceneFile,
                                                     std::string text);

    int SceneCount() const override;
    std::string SceneName(int buildIndex) const override;
    std::vector<GameObject*> Load(World& world, int buildIndex) override;

    // Build index of a scene given by index ("2") or name ("race_1"); -1 if none.
    int FindScene(std::string_view indexOrName) const;
    // Loads (once) and validates a template by name. Throws SceneError.
    std::shared_ptr<const TemplateDoc> LoadTemplate(const std::string& name);
    // Validates an OBJECT tree given in code as a template called `name` (templates its
    // fields name are loaded from this library). Not cached. Throws SceneError.
    std::shared_ptr<const TemplateDoc> TemplateFromJson(const std::string& name,
                                                        const Json& object);
    const std::string& root() const { return root_; }
    // The file of build scene `buildIndex`, as shown in messages ("scenes/example.json").
    const std::string& SceneFile(int buildIndex) const { return scenes_.at(buildIndex); }
    // The same file as a path to open (its stored navigation mesh lies beside it).
    const std::string& ScenePath(int buildIndex) const { return files_.at(buildIndex); }

  private:
    friend void CheckAssetFile(const std::string& path, const std::string& assetsDir,
                               std::string_view text);

    // The file of template `name`; SceneError for a name that is unsafe or has no file.
    std::string TemplatePath(const std::string& name) const;
    // The content of the template file at `path`; SceneError when it cannot be read.
    static std::string ReadTemplateText(const std::string& name, const std::string& path);
    // Checks the template document `doc` read from `path`.
    std::shared_ptr<const TemplateDoc> LoadTemplateFile(const std::string& name,
                                                        const std::string& path,
                                                        const std::string& label, const Json& doc);
    // Builds the scene document `doc` of the file shown as `label`.
    std::vector<GameObject*> BuildScene(World& world, const std::string& label, const Json& doc);
    std::shared_ptr<const TemplateDoc> CompileTemplate(const std::string& name,
                                                       const std::string& path,
                                                       const std::string& label,
                                                       const Json& object);
    std::string LabelOf(const std::string& path) const;
    // Loads the templates named by the fields of `plan` (any depth); their problems are left
    // for the trial copy to report.
    void PreloadNamedTemplates(const ObjectPlan& plan);

    std::string root_;
    std::vector<std::string> scenes_;  // file paths relative to root_ (as shown in messages)
    std::vector<std::string> files_;   // the same files as paths to open
    std::vector<std::string> names_;
    // Scene files read before their first load (by build index), so loading does not read
    // them again.
    std::map<int, std::string> readAhead_;
    std::map<std::string, std::shared_ptr<const TemplateDoc>> templates_;
    std::vector<std::string> loading_;     // templates being loaded, outermost first (cycle check)
    std::set<std::string> unpreloadable_;  // templates whose early load failed
};

// Validates one scene or template file (kind decided by its content) by building it in a
// scratch world. Throws SceneError with the file and the JSON path.
void CheckAssetFile(const std::string& path, const std::string& assetsDir);
// The same for the file's content `text`, already read from `path`.
void CheckAssetFile(const std::string& path, const std::string& assetsDir, std::string_view text);

}  // namespace hs
