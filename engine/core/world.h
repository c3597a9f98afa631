#pragma once
// The world: every game object, the frame loop, time and the services. One
// World::Step(dt) is one frame. Routines and delayed calls live in its Scheduler,
// scene loading in its SceneSwitcher.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/codec.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"
#include "engine/core/world_system.h"
#include "engine/scene/scene_switcher.h"
#include "engine/services/services.h"

namespace hs {

struct TemplateDoc;
struct OperationInfo;

class World {
  public:
    explicit World(uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that game code's static helpers (singleton wrappers) reach.
    static World* Current() { return current_; }
    void MakeCurrent() { current_ = this; }

    Time time;
    Services services;
    // Called after every scene load with the new active scene.
    std::vector<std::function<void(const SceneInfo&)>> onSceneLoaded;
    // Phase 7 of the frame: the window or a screenshot draws here.
    std::function<void()> onRender;
    Log& log() { return services.log; }
    Input& input() { return services.input; }
    Random& random() { return services.random; }

    // One frame of dt seconds of real time.
    void Step(float dt);

    // Objects
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    GameObject* Instantiate(const Template& tpl, const Vector3& position,
                            const Quaternion& rotation, Transform* parent = nullptr);
    GameObject* Instantiate(const Template& tpl,
                            Transform* parent);  // at the template's local pose
    void Destroy(GameObject* go, float delay = 0);
    void Destroy(Component* c, float delay = 0);
    void DontDestroyOnLoad(GameObject* go);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    GameObject* Find(std::string_view pathOrName) const;  // active objects only
    GameObject* FindWithTag(std::string_view tag) const;
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    template <class T>
    T* FindObjectOfType() const {
        for (Component* c : components_)  // freed components leave a hole until the frame ends
            if (c && !c->markedForDestroy_ && c->gameObject().activeInHierarchy())
                if (auto* t = ComponentAs<T>(c)) return t;
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out) const {
        for (Component* c : components_)
            if (c && !c->markedForDestroy_ && c->gameObject().activeInHierarchy())
                if (auto* t = ComponentAs<T>(c)) out.push_back(t);
    }
    const std::vector<Component*>& components() const { return components_; }

    // Scenes
    void SetSceneSource(std::shared_ptr<SceneSource> source) {
        scenes_.SetSource(std::move(source));
    }
    SceneSource* sceneSource() const { return scenes_.source(); }
    // Replaces the scene with build scene `buildIndex` at the end of this frame.
    void LoadScene(int buildIndex) { scenes_.Request(buildIndex); }
    void LoadScene(std::string_view name) { scenes_.Request(name); }
    // Loads at once (the runner's first scene, tests). Throws SceneError.
    void LoadSceneNow(int buildIndex) { scenes_.LoadNow(buildIndex); }
    SceneInfo GetActiveScene() const { return scenes_.active(); }
    int sceneCountInBuildSettings() const { return scenes_.sceneCount(); }
    SceneInfo CreateScene(std::string name) { return scenes_.Create(std::move(name)); }
    SceneInfo GetSceneById(int id) const { return scenes_.Find(id); }
    void MoveGameObjectToScene(GameObject* go, const SceneInfo& scene) {
        scenes_.MoveToScene(go, scene);
    }
    bool sceneLoadPending() const { return scenes_.pending(); }

    // Adds already created objects to the world's loop and wakes the active ones.
    void Activate(const std::vector<GameObject*>& roots);

    // Systems
    template <class T>
    T* system() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Runs a registered operation now; false (with an error line) when it is unknown.
    bool CallOperation(Component& c, std::string_view name);

    long long endOfFrameCount() const { return endOfFrameCount_; }
    size_t routineCount() const { return scheduler_.routineCount(); }

  private:
    friend class WorldAccess;    // the loader's, GameObject's and Component's bookkeeping
    friend class SceneSwitcher;  // a scene change frees and wakes objects and tells the systems

    struct DelayedDestroy {
        Object* target;
        std::weak_ptr<LifeToken> life;
        bool isObject;
        double due;
    };

    // Activation bookkeeping used by GameObject, Component and Transform.
    void OnActiveChanged(GameObject& go);
    void OnEnabledChanged(Component& c);
    Component* AddComponent(GameObject& go, const TypeInfo& type);
    // Makes a component part of an object without waking it (the scene loader sets fields first).
    Component* AttachComponent(GameObject& go, std::unique_ptr<Component> c);
    GameObject* CreateDetached(std::string name, Transform* parent);
    // Frees objects made by CreateDetached that never became part of the world (a failed load).
    void DiscardDetached(const std::vector<GameObject*>& roots);

    // The phases of one frame, in order.
    void AdvanceTime(float dt);
    void RunStarts();
    void RunFixedSteps();
    void RunUpdates();
    void RunSystemsPostUpdate();
    void RunLateUpdates();
    void RunEndOfFrame();
    void RunDestroys();
    void Compact();

    void UpdateHierarchyActive(GameObject& go, bool parentActive);
    void WakeComponent(Component& c);
    void SleepComponent(Component& c);
    void CollectSubtree(GameObject& go, std::vector<GameObject*>& out);
    // Frees the objects in one pass over the world's lists (a scene of 50,000 objects is
    // thrown away as fast as it was built).
    void FreeObjects(const std::vector<GameObject*>& doomed);
    // A new object at the end of the object list, under `parent` if one is given.
    GameObject* ListObject(std::string name, Transform* parent);
    // The lists' slots: renumbered when the lists close up, cleared one by one before.
    void NumberObjects();
    void ClearSlot(const Component& c);
    std::unique_ptr<GameObject>* SlotOf(const GameObject& go);
    void DestroyNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    // Frees every object of the scene being left (all but those kept across loads).
    void UnloadForSceneChange();

    static inline World* current_ = nullptr;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // scene order; the loop's iteration order
    std::vector<Component*> startQueue_;
    Scheduler scheduler_{*this};
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::pair<GameObject*, std::weak_ptr<LifeToken>>> destroyQueue_;
    std::vector<GameObject*> destroyScratch_;  // reused by DestroyNow
    std::vector<std::pair<Component*, std::weak_ptr<LifeToken>>> componentDestroyQueue_;
    bool needsCompact_ = false;

    std::vector<std::unique_ptr<WorldSystem>> systems_;
    SceneSwitcher scenes_{*this};
    long long endOfFrameCount_ = 0;
    double fixedAccumulator_ = 0;
};

}  // namespace hs
