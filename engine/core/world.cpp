#include "engine/core/world.h"

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/reflection.h"
#include "engine/services/defaults.h"

namespace hs {

namespace {

// A component that fails must not take the frame (or the program) down with it: the failure
// becomes one error line and the loop goes on with the next component.
template <class F>
void Guarded(World& w, const Component& c, const char* hook, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        w.log().Error(std::string(c.typeName()) + " on " + c.gameObject().name + ": " + hook +
                      " failed: " + e.what());
    } catch (...) {
        w.log().Error(std::string(c.typeName()) + " on " + c.gameObject().name + ": " + hook +
                      " failed");
    }
}

}  // namespace

// ---------------------------------------------------------------- systems

void SystemRegistry::Add(int order, Factory f) {
    Factories().emplace_back(order, std::move(f));
}
std::vector<std::pair<int, SystemRegistry::Factory>>& SystemRegistry::Factories() {
    static std::vector<std::pair<int, Factory>> f;
    return f;
}

// ---------------------------------------------------------------- life

World::World(uint64_t seed) {
    current_ = this;
    services.random.Seed(seed);
    InstallDefaultServices(*this);
    activeScene_ = SceneInfo{nextSceneId_++, -1, "Untitled"};
    auto factories = SystemRegistry::Factories();
    std::stable_sort(factories.begin(), factories.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [order, make] : factories) systems_.push_back(make(*this));
    routines_.reserve(256);
    invokes_.reserve(64);
    startQueue_.reserve(256);
}

World::~World() {
    current_ = this;
    // Quitting: every live object gets OnDisable and OnDestroy before anything is freed.
    for (auto& o : objects_)
        if (o && !o->transform().parent() && !o->detached_) DestroyNow(*o);
    for (auto& o : objects_)
        if (o && o->detached_) o.reset();
    objects_.clear();
    components_.clear();
    routines_.clear();
    systems_.clear();
    if (current_ == this) current_ = nullptr;
}

// ---------------------------------------------------------------- frame

void World::Step(float dt) {
    current_ = this;
    dt = std::clamp(dt, 0.0f, time.maximumDeltaTime);
    time.frameCount++;
    time.unscaledDeltaTime = dt;
    time.deltaTime = dt * time.timeScale;
    time.timeD += time.deltaTime;
    time.realD += dt;
    time.time = static_cast<float>(time.timeD);
    time.unscaledTime = static_cast<float>(time.realD);
    time.realtimeSinceStartup = static_cast<float>(time.realD);

    RunStarts();
    RunFixedSteps();

    for (size_t i = 0, n = components_.size(); i < n; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enableCalled_ && !c->markedForDestroy_)
            Guarded(*this, *c, "Update", [c] { c->Update(); });
    }

    RunInvokes();
    ResumeRoutines(WaitKind::GameTime);

    for (auto& s : systems_) s->PostUpdate(time.deltaTime);

    for (size_t i = 0, n = components_.size(); i < n; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enableCalled_ && !c->markedForDestroy_)
            Guarded(*this, *c, "LateUpdate", [c] { c->LateUpdate(); });
    }

    if (onRender) onRender();

    endOfFrameCount_++;
    ResumeRoutines(WaitKind::EndOfFrame);

    RunDestroys();
    if (pendingLoad_ >= 0) PerformSceneLoad();
    services.input.EndFrame();
    Compact();
}

void World::RunStarts() {
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        c->startQueued_ = false;
        if (c->started_ || c->markedForDestroy_ || !c->enableCalled_) continue;
        c->started_ = true;
        Guarded(*this, *c, "Start", [c] { c->Start(); });
    }
    startQueue_.clear();
}

void World::RunFixedSteps() {
    if (time.timeScale <= 0.0f) return;
    fixedAccumulator_ += time.deltaTime;
    int steps = 0;
    const double fixedDt = time.fixedDeltaTime;
    const float savedDelta = time.deltaTime;
    while (fixedAccumulator_ + 1e-9 >= fixedDt && steps < time.maxFixedStepsPerFrame) {
        fixedAccumulator_ -= fixedDt;
        ++steps;
        time.fixedStepCount++;
        time.fixedTimeD += fixedDt;
        time.fixedTime = static_cast<float>(time.fixedTimeD);
        time.deltaTime = time.fixedDeltaTime;
        for (size_t i = 0, n = components_.size(); i < n; ++i) {
            Component* c = components_[i];
            if (c && c->started_ && c->enableCalled_ && !c->markedForDestroy_)
                Guarded(*this, *c, "FixedUpdate", [c] { c->FixedUpdate(); });
        }
        for (auto& s : systems_) s->FixedStep(time.fixedDeltaTime);
        ResumeRoutines(WaitKind::FixedStep);
        time.deltaTime = savedDelta;
    }
    // Past the cap the rest is dropped rather than carried over: a later frame never has to
    // catch up with a burst of steps.
    if (steps == time.maxFixedStepsPerFrame && fixedAccumulator_ > fixedDt) fixedAccumulator_ = 0;
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* go = objects_.back().get();
    go->sceneId_ = parent ? parent->gameObject().sceneId_ : activeScene_.id;
    if (parent) {
        go->transform_.parent_ = parent;
        parent->children_.push_back(&go->transform_);
    }
    UpdateHierarchyActive(*go, parent ? parent->gameObject().activeInHierarchy_ : true);
    return go;
}

GameObject* World::CreateDetached(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* go = objects_.back().get();
    go->detached_ = true;
    go->sceneId_ = activeScene_.id;
    if (parent) {
        go->transform_.parent_ = parent;
        parent->children_.push_back(&go->transform_);
    }
    return go;
}

void World::DiscardDetached(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> all;
    for (GameObject* r : roots) CollectSubtree(*r, all);
    for (GameObject* go : all) {
        if (Transform* p = go->transform_.parent_; p && !p->gameObject().detached_) {
            auto& sib = p->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), &go->transform_), sib.end());
        }
        go->transform_.parent_ = nullptr;
        go->transform_.children_.clear();
    }
    FreeObjects(all);
    // Detached objects never joined the component or routine lists, so only the object list
    // needs closing up; the rest waits for the end of the frame (this may run inside a loop).
    std::erase_if(objects_, [](auto& o) { return !o; });
}

void World::Activate(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> all;
    for (GameObject* r : roots) CollectSubtree(*r, all);
    for (GameObject* go : all) {
        go->detached_ = false;
        for (auto& c : go->components_) components_.push_back(c.get());
    }
    for (GameObject* r : roots) {
        Transform* p = r->transform_.parent_;
        if (p) r->sceneId_ = p->gameObject().sceneId_;
        UpdateHierarchyActive(*r, p ? p->gameObject().activeInHierarchy_ : true);
    }
}

void World::CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
    out.push_back(&go);
    for (Transform* c : go.transform_.children_) CollectSubtree(c->gameObject(), out);
}

Component* World::AttachComponent(GameObject& go, std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = &go;
    if (!raw->type_) {
        const TypeInfo* t = Registry::Find(std::type_index(typeid(*raw)));
        raw->type_ = t;
    }
    go.components_.push_back(std::move(c));
    if (!go.detached_) components_.push_back(raw);
    return raw;
}

Component* World::AddComponent(GameObject& go, const TypeInfo& type) {
    if (!type.create) {
        log().Error("AddComponent: " + type.name + " cannot be created on its own");
        return nullptr;
    }
    std::unique_ptr<Component> c = type.create();
    c->type_ = &type;
    Component* raw = AttachComponent(go, std::move(c));
    if (!go.detached_) WakeComponent(*raw);
    return raw;
}

void World::OnActiveChanged(GameObject& go) {
    if (go.detached_) return;
    Transform* p = go.transform_.parent_;
    UpdateHierarchyActive(go, p ? p->gameObject().activeInHierarchy_ : true);
}

void World::OnEnabledChanged(Component& c) {
    if (c.gameObject_->detached_ || c.markedForDestroy_) return;
    if (c.enabled_)
        WakeComponent(c);
    else
        SleepComponent(c);
}

void World::UpdateHierarchyActive(GameObject& go, bool parentActive) {
    bool now = parentActive && go.activeSelf_ && !go.detached_;
    if (now == go.activeInHierarchy_) return;
    go.activeInHierarchy_ = now;
    if (now) {
        for (size_t i = 0; i < go.components_.size() && go.activeInHierarchy_; ++i)
            WakeComponent(*go.components_[i]);
    } else {
        for (size_t i = 0; i < go.components_.size(); ++i) SleepComponent(*go.components_[i]);
        StopRoutinesOf(go);
    }
    auto& kids = go.transform_.children_;
    for (size_t i = 0; i < kids.size(); ++i)
        UpdateHierarchyActive(kids[i]->gameObject(), go.activeInHierarchy_);
}

void World::WakeComponent(Component& c) {
    GameObject& go = *c.gameObject_;
    if (!go.activeInHierarchy_ || c.markedForDestroy_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        Guarded(*this, c, "Awake", [&c] { c.Awake(); });
        if (!go.activeInHierarchy_ || c.markedForDestroy_) return;
    }
    if (c.enabled_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        Guarded(*this, c, "OnEnable", [&c] { c.OnEnable(); });
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(&c);
        }
    }
}

void World::SleepComponent(Component& c) {
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    Guarded(*this, c, "OnDisable", [&c] { c.OnDisable(); });
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    go->transform_.root().gameObject().dontDestroyOnLoad_ = true;
}

GameObject* World::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& o : objects_) {
        if (!o || o->detached_ || o->markedForDestroy_ || !o->activeInHierarchy_) continue;
        if (slash == std::string_view::npos) {
            if (o->name == first) return o.get();
        } else if (!o->transform_.parent_ && o->name == first) {
            if (Transform* t = o->transform_.Find(path.substr(slash + 1)))
                if (t->gameObject().activeInHierarchy_) return &t->gameObject();
        }
    }
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o && !o->detached_ && !o->markedForDestroy_ && o->activeInHierarchy_ && o->tag == tag)
            return o.get();
    return nullptr;
}

void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    for (auto& o : objects_)
        if (o && !o->detached_ && !o->markedForDestroy_ && o->activeInHierarchy_ && o->tag == tag)
            out.push_back(o.get());
}

// ---------------------------------------------------------------- destruction

void World::Destroy(GameObject* go, float delay) {
    if (!go || go->markedForDestroy_) return;
    if (delay > 0) {
        delayedDestroys_.push_back({go, go->life(), true, time.timeD + delay});
        return;
    }
    std::vector<GameObject*> all;
    CollectSubtree(*go, all);
    for (GameObject* o : all) {
        o->markedForDestroy_ = true;
        for (auto& c : o->components_) c->markedForDestroy_ = true;
    }
    destroyQueue_.emplace_back(go, go->life());
}

void World::Destroy(Component* c, float delay) {
    if (!c || c->markedForDestroy_) return;
    if (delay > 0) {
        delayedDestroys_.push_back({c, c->life(), false, time.timeD + delay});
        return;
    }
    c->markedForDestroy_ = true;
    componentDestroyQueue_.emplace_back(c, c->life());
}

void World::RunDestroys() {
    for (size_t i = 0; i < delayedDestroys_.size();) {
        DelayedDestroy d = delayedDestroys_[i];
        if (d.life.expired()) {
            delayedDestroys_.erase(delayedDestroys_.begin() + i);
            continue;
        }
        if (d.due > time.timeD) {
            ++i;
            continue;
        }
        delayedDestroys_.erase(delayedDestroys_.begin() + i);
        if (d.isObject)
            Destroy(static_cast<GameObject*>(d.target));
        else
            Destroy(static_cast<Component*>(d.target));
    }
    for (auto& s : systems_) s->BeforeDestroy();
    for (size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
        auto [c, life] = componentDestroyQueue_[i];
        if (!life.expired()) DestroyComponentNow(*c);
    }
    componentDestroyQueue_.clear();
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        auto [go, life] = destroyQueue_[i];
        if (!life.expired()) DestroyNow(*go);
    }
    destroyQueue_.clear();
}

void World::DestroyComponentNow(Component& c) {
    c.markedForDestroy_ = true;
    SleepComponent(c);
    if (c.awoken_) Guarded(*this, c, "OnDestroy", [&c] { c.OnDestroy(); });
    StopRoutinesOf(c);
    CancelInvoke(c, {});
    if (c.startQueued_) std::erase(startQueue_, &c);
    std::replace(components_.begin(), components_.end(), &c, static_cast<Component*>(nullptr));
    auto& list = c.gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
    needsCompact_ = true;
}

void World::DestroyNow(GameObject& root) {
    std::vector<GameObject*> all;
    CollectSubtree(root, all);
    for (GameObject* o : all) {
        o->markedForDestroy_ = true;
        for (auto& c : o->components_) c->markedForDestroy_ = true;
    }
    // Hooks run while the whole subtree still exists.
    for (GameObject* o : all) {
        for (auto& c : o->components_) SleepComponent(*c);
        o->activeInHierarchy_ = false;
    }
    for (GameObject* o : all) {
        for (auto& c : o->components_)
            if (c->awoken_) Guarded(*this, *c, "OnDestroy", [&c] { c->OnDestroy(); });
        StopRoutinesOf(*o);
    }
    if (Transform* p = root.transform_.parent_) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &root.transform_), sib.end());
        root.transform_.parent_ = nullptr;
    }
    FreeObjects(all);
}

void World::FreeObjects(const std::vector<GameObject*>& doomed) {
    std::unordered_set<const void*> gone;
    for (GameObject* go : doomed) {
        gone.insert(go);
        for (auto& c : go->components_) gone.insert(c.get());
    }
    if (!startQueue_.empty())
        std::erase_if(startQueue_, [&](Component* c) { return gone.count(c) != 0; });
    if (gone.size() > doomed.size())  // only objects with components have any listed
        std::replace_if(
            components_.begin(), components_.end(),
            [&](Component* c) { return c && gone.count(c) != 0; },
            static_cast<Component*>(nullptr));
    // Destroyed in the order given (parents before their children), as before. One object (a
    // root destroyed alone) is looked for directly.
    if (doomed.size() == 1) {
        for (auto& o : objects_)
            if (o.get() == doomed.front()) {
                o.reset();
                break;
            }
    } else {
        std::unordered_map<const GameObject*, std::unique_ptr<GameObject>*> slots;
        for (auto& o : objects_) {
            if (o && gone.count(o.get())) slots.emplace(o.get(), &o);
            if (slots.size() == doomed.size()) break;
        }
        for (GameObject* go : doomed)
            if (auto it = slots.find(go); it != slots.end()) it->second->reset();
    }
    needsCompact_ = true;
}

void World::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    std::erase(components_, nullptr);
    std::erase_if(objects_, [](auto& o) { return !o; });
    std::erase_if(routines_, [](auto& r) { return r->done; });
    std::erase_if(invokes_, [](auto& inv) { return inv.life.expired(); });
}

// ---------------------------------------------------------------- routines

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!owner.gameObject_->activeInHierarchy_ || owner.markedForDestroy_) {
        // Inactive objects cannot run routines.
        log().Error(std::string("StartRoutine: ") + owner.gameObject_->name + " is inactive");
        h.destroy();
        return {};
    }
    auto s = std::make_shared<RoutineState>();
    s->handle = h;
    s->world = this;
    s->owner = &owner;
    s->ownerLife = owner.life();
    h.promise().state = s.get();
    routines_.push_back(s);
    Resume(*s);
    return RoutineHandle(s);
}

std::shared_ptr<RoutineState> World::StartChildRoutine(RoutineState& parent, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h || !parent.owner) return nullptr;
    auto s = std::make_shared<RoutineState>();
    s->handle = h;
    s->world = this;
    s->owner = parent.owner;
    s->ownerLife = parent.ownerLife;
    h.promise().state = s.get();
    routines_.push_back(s);
    Resume(*s);
    return s;
}

void World::Resume(RoutineState& s) {
    s.running = true;
    s.wait = WaitKind::None;
    s.waitFor.reset();
    s.handle.resume();
    s.running = false;
    if (s.handle.done() || s.stopRequested) {
        s.done = true;
        s.handle.destroy();
        s.handle = {};
        needsCompact_ = true;
    }
}

void World::StopRoutine(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->done) return;
    if (s->running) {
        s->stopRequested = true;
        return;
    }
    s->done = true;
    s->handle.destroy();
    s->handle = {};
    needsCompact_ = true;
}

void World::StopRoutinesOf(const Component& owner) {
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i]->owner == &owner) StopRoutine(routines_[i]);
}

void World::StopRoutinesOf(const GameObject& go) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineState* s = routines_[i].get();
        if (!s->done && s->owner && s->owner->gameObject_ == &go) StopRoutine(routines_[i]);
    }
}

void World::ResumeRoutines(WaitKind phase) {
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        RoutineState* s = routines_[i].get();
        if (s->done || s->running) continue;
        bool due = false;
        switch (s->wait) {
            case WaitKind::GameTime:
                due = phase == WaitKind::GameTime && time.frameCount > s->stamp &&
                      time.timeD >= s->until;
                break;
            case WaitKind::RealTime:
                due = phase == WaitKind::GameTime && time.frameCount > s->stamp &&
                      time.realD >= s->until;
                break;
            case WaitKind::NextFrame:
                due = phase == WaitKind::GameTime && time.frameCount > s->stamp;
                break;
            case WaitKind::Routine:
                due = phase == WaitKind::GameTime && (!s->waitFor || s->waitFor->done);
                break;
            case WaitKind::EndOfFrame:
                due = phase == WaitKind::EndOfFrame && s->stamp < endOfFrameCount_;
                break;
            case WaitKind::FixedStep:
                due = phase == WaitKind::FixedStep && s->stamp < time.fixedStepCount;
                break;
            case WaitKind::None:
                break;
        }
        if (!due) continue;
        if (s->ownerLife.expired()) {
            StopRoutine(routines_[i]);
            continue;
        }
        std::shared_ptr<RoutineState> keep = routines_[i];
        Resume(*keep);
    }
}

// ---------------------------------------------------------------- delayed calls

void World::Invoke(Component& c, std::string_view name, float seconds) {
    const OperationInfo* op = c.type_ ? c.type_->FindOperation(name) : nullptr;
    if (!op) {
        log().Error(std::string("Invoke: ") + c.typeName() + " has no operation \"" +
                    std::string(name) + "\"");
        return;
    }
    Invocation inv{&c, c.life(), op, time.timeD + std::max(0.0f, seconds), invokeOrder_++};
    auto it =
        std::upper_bound(invokes_.begin(), invokes_.end(), inv,
                         [](const Invocation& a, const Invocation& b) { return a.due < b.due; });
    invokes_.insert(it, std::move(inv));
}

void World::CancelInvoke(const Component& c, std::string_view name) {
    std::erase_if(invokes_, [&](const Invocation& inv) {
        return inv.target == &c && (name.empty() || inv.op->name == name);
    });
}

bool World::IsInvoking(const Component& c, std::string_view name) const {
    for (const Invocation& inv : invokes_)
        if (inv.target == &c && !inv.life.expired() && (name.empty() || inv.op->name == name))
            return true;
    return false;
}

void World::RunInvokes() {
    const long long limit = invokeOrder_;  // calls scheduled while running wait for the next frame
    size_t i = 0;
    while (i < invokes_.size()) {
        Invocation& inv = invokes_[i];
        if (inv.due > time.timeD) break;
        if (inv.order >= limit) {
            ++i;
            continue;
        }
        Invocation cur = inv;
        invokes_.erase(invokes_.begin() + i);
        if (cur.life.expired()) continue;  // dropped: its object was destroyed
        Guarded(*this, *cur.target, cur.op->name.c_str(), [&cur] { cur.op->call(*cur.target); });
    }
}

bool World::CallOperation(Component& c, std::string_view name) {
    const OperationInfo* op = c.type_ ? c.type_->FindOperation(name) : nullptr;
    if (!op) {
        log().Error(std::string(c.typeName()) + " has no operation \"" + std::string(name) + "\"");
        return false;
    }
    Guarded(*this, c, op->name.c_str(), [&] { op->call(c); });
    return true;
}

// ---------------------------------------------------------------- scenes

int World::sceneCountInBuildSettings() const {
    return sceneSource_ ? sceneSource_->SceneCount() : 0;
}

void World::LoadScene(int buildIndex) {
    int count = sceneCountInBuildSettings();
    if (buildIndex < 0 || buildIndex >= count) {
        log().Error("LoadScene: build index " + std::to_string(buildIndex) +
                    " is not in the build (" + std::to_string(count) + " scenes)");
        return;
    }
    pendingLoad_ = buildIndex;
}

void World::LoadScene(std::string_view name) {
    for (int i = 0; i < sceneCountInBuildSettings(); ++i)
        if (sceneSource_->SceneName(i) == name) {
            LoadScene(i);
            return;
        }
    log().Error("LoadScene: no scene named \"" + std::string(name) + "\" in the build");
}

void World::PerformSceneLoad() {
    int index = pendingLoad_;
    pendingLoad_ = -1;
    try {
        LoadSceneNow(index);
    } catch (const SceneError& e) {
        log().Error(e.what());
    }
}

void World::LoadSceneNow(int buildIndex) {
    current_ = this;
    if (!sceneSource_) throw SceneError("no build loaded");
    std::vector<GameObject*> roots =
        sceneSource_->Load(*this, buildIndex);  // throws, creates nothing
    UnloadForSceneChange();
    activeScene_ = SceneInfo{nextSceneId_++, buildIndex, sceneSource_->SceneName(buildIndex)};
    std::vector<GameObject*> all;
    for (GameObject* r : roots) CollectSubtree(*r, all);
    for (GameObject* o : all) o->sceneId_ = activeScene_.id;
    for (auto& s : systems_) s->SceneLoading(roots);
    Compact();  // close the holes the old scene left before anyone walks the lists again
    Activate(roots);
    for (auto& s : systems_) s->SceneLoaded();
    for (auto& cb : onSceneLoaded) cb(activeScene_);
}

void World::UnloadForSceneChange() {
    std::vector<GameObject*> doomed;
    for (auto& o : objects_)
        if (o && !o->detached_ && !o->transform_.parent_ && !o->dontDestroyOnLoad_)
            doomed.push_back(o.get());
    std::vector<std::weak_ptr<LifeToken>> lives;
    for (GameObject* g : doomed) lives.push_back(g->life());
    for (size_t i = 0; i < doomed.size(); ++i)
        if (!lives[i].expired()) DestroyNow(*doomed[i]);
    extraScenes_.clear();
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](auto& d) { return d.life.expired(); }),
                           delayedDestroys_.end());
}

SceneInfo World::CreateScene(std::string name) {
    SceneInfo s{nextSceneId_++, -1, std::move(name)};
    extraScenes_.push_back(s);
    return s;
}

SceneInfo World::GetSceneById(int id) const {
    if (id == activeScene_.id) return activeScene_;
    for (const SceneInfo& s : extraScenes_)
        if (s.id == id) return s;
    return {};
}

void World::MoveGameObjectToScene(GameObject* go, const SceneInfo& scene) {
    if (!go || !scene.IsValid()) return;
    GameObject& root = go->transform_.root().gameObject();
    int from = root.sceneId_;
    if (from == scene.id) return;
    std::vector<GameObject*> all;
    CollectSubtree(root, all);
    for (GameObject* o : all) o->sceneId_ = scene.id;
    for (auto& s : systems_) s->ObjectMovedToScene(root, from, scene.id);
}

}  // namespace hs
