#pragma once
// Scene switching: the build's scene list, the active scene, the extra scenes made at
// run time and the load that waits for the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hs {

class GameObject;
class World;

// Where scenes come from: the build list and its scene files.
class SceneSource {
  public:
    virtual ~SceneSource() = default;
    virtual int SceneCount() const = 0;
    virtual std::string SceneName(int buildIndex) const = 0;
    // Creates the scene's objects in `world` (inactive until `world` activates them).
    // Throws SceneError and creates nothing when the scene is invalid.
    virtual std::vector<GameObject*> Load(World& world, int buildIndex) = 0;
};

struct SceneInfo {
    int id = 0;
    int buildIndex = -1;
    std::string name;
    bool IsValid() const { return id != 0; }
};

class SceneSwitcher {
  public:
    explicit SceneSwitcher(World& world) : world_(world) {
        active_ = SceneInfo{nextId_++, -1, "Untitled"};
    }
    SceneSwitcher(const SceneSwitcher&) = delete;
    SceneSwitcher& operator=(const SceneSwitcher&) = delete;

    void SetSource(std::shared_ptr<SceneSource> source) { source_ = std::move(source); }
    SceneSource* source() const { return source_.get(); }
    int sceneCount() const { return source_ ? source_->SceneCount() : 0; }

    // Asks for build scene `buildIndex` at the end of this frame (an error line when unknown).
    void Request(int buildIndex);
    void Request(std::string_view name);
    bool pending() const { return pending_ >= 0; }
    // The end of the frame: the asked-for load happens (a broken scene becomes an error line).
    void LoadPending();
    // Replaces the scene at once. Throws SceneError and keeps the old scene when the new one
    // is invalid.
    void LoadNow(int buildIndex);

    const SceneInfo& active() const { return active_; }
    SceneInfo Create(std::string name);
    SceneInfo Find(int id) const;
    void MoveToScene(GameObject* go, const SceneInfo& scene);

  private:
    World& world_;
    std::shared_ptr<SceneSource> source_;
    SceneInfo active_;
    std::vector<SceneInfo> extra_;
    int nextId_ = 1;
    int pending_ = -1;
};

}  // namespace hs
