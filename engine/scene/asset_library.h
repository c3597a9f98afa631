#pragma once
// The assets folder: the ordered build list (build.json), scene files and templates.
// Loading is strict: every problem is a SceneError naming the file and the JSON path,
// and nothing is created when a scene or template is invalid.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/codec.h"
#include "engine/core/world.h"

namespace hs {

// A validated template document (an object tree) ready to be instantiated.
struct TemplateDoc {
    std::string name;  // as referenced, e.g. "shooter/Bullet"
    std::string file;  // path of the file it came from
    Json root;         // the object tree
};

class AssetLibrary : public SceneSource {
public:
    // Reads `assetsDir`/`buildFile`. Throws SceneError.
    static std::shared_ptr<AssetLibrary> Open(const std::string& assetsDir,
                                              const std::string& buildFile = "build.json");
    // A build of one scene file (for running or checking a single scene). Throws SceneError.
    static std::shared_ptr<AssetLibrary> SingleScene(const std::string& assetsDir,
                                                     const std::string& sceneFile);

    int SceneCount() const override;
    std::string SceneName(int buildIndex) const override;
    std::vector<GameObject*> Load(World& world, int buildIndex) override;

    // Build index of a scene given by index ("2") or name ("race_1"); -1 if none.
    int FindScene(std::string_view indexOrName) const;
    // Loads (once) and validates a template by name. Throws SceneError.
    std::shared_ptr<const TemplateDoc> LoadTemplate(const std::string& name);
    const std::string& root() const { return root_; }

private:
    std::string root_;
    std::vector<std::string> scenes_;  // file paths relative to root_
    std::vector<std::string> names_;
    std::map<std::string, std::shared_ptr<const TemplateDoc>> templates_;
};

// Validates one scene or template file (kind decided by its content) by building it in a
// scratch world. Throws SceneError with the file and the JSON path.
void CheckAssetFile(const std::string& path, const std::string& assetsDir);

}  // namespace hs
