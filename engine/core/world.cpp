/*
 * Runs the frame and owns the objects and components it works on. Step calls the phases in a fixed
 * order, and each phase passes over components that are not started, not enabled or already marked
 * for destruction. Objects and components remember their slot in the world's lists; freeing one
 * empties its slot, and Compact closes the gaps at the end of the frame. Destroy marks and queues,
 * while RunDestroys later calls the hooks and frees the memory. Detached objects are built outside
 * this flow and join it through Activate.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/guarded_call.h"
#include "engine/core/reflection.h"
#include "engine/services/defaults.h"

namespace hs {

// ---------------------------------------------------------------- life

World::World(uint64_t seed) {
    // Set before the services and systems are made, so code they run while being built already
    // finds this world as the current one.
    current_ = this;
    services.random.Seed(seed);
    InstallDefaultServices(*this);
    for (SystemRegistry::Factory make : SystemRegistry::Factories())
        systems_.push_back(make(*this));
    startQueue_.reserve(256);
}

World::~World() {
    // Destroying the roots is enough, since DestroyNow takes the whole subtree. Its slots are
    // emptied but not erased, so the positions in the list hold during the loop. Detached objects
    // are freed afterwards without hooks, as they were not woken.
    current_ = this;
    // Quitting: every live object gets OnDisable and OnDestroy before anything is freed.
    for (auto& o : objects_)
        if (o && !o->transform().parent() && !o->detached_) DestroyNow(*o);
    for (auto& o : objects_)
        if (o && o->detached_) o.reset();
    objects_.clear();
    components_.clear();
    scheduler_.DropRoutines();
    systems_.clear();
    if (current_ == this) current_ = nullptr;
}

// ---------------------------------------------------------------- frame

void World::Step(float dt) {
    // The order matters to callers: Start comes before a component's first FixedUpdate or Update,
    // delayed calls and game-time routines see the results of Update, and LateUpdate sees what the
    // systems did. Destruction comes after the end-of-frame routines, so an object destroyed in
    // Update still exists for the rest of the frame. Compact is last because the phases walk the
    // lists by index.
    current_ = this;
    AdvanceTime(dt);
    RunStarts();
    RunFixedSteps();
    RunUpdates();
    scheduler_.RunInvokes();
    scheduler_.ResumeRoutines(WaitKind::GameTime);
    RunSystemsPostUpdate();
    RunLateUpdates();
    if (onRender) onRender();
    RunEndOfFrame();
    RunDestroys();
    if (scenes_.pending()) scenes_.LoadPending();
    services.input.EndFrame();
    Compact();
}

void World::AdvanceTime(float dt) {
    // A negative dt becomes 0 and a long one is cut before either clock sees it. With the default
    // limit, dt = 0.5 counts as 0.333, and at a time scale of 0.5 game time advances by about
    // 0.167. The sums are kept in double and copied to float, so small steps are not lost as the
    // totals grow.
    dt = std::clamp(dt, 0.0f, time.maximumDeltaTime);
    time.frameCount++;
    time.unscaledDeltaTime = dt;
    time.deltaTime = dt * time.timeScale;
    time.timeD += time.deltaTime;
    time.realD += dt;
    time.time = static_cast<float>(time.timeD);
    time.unscaledTime = static_cast<float>(time.realD);
    time.realtimeSinceStartup = static_cast<float>(time.realD);
}

void World::RunStarts() {
    // The size is read again on each turn because a Start may wake further components; these join
    // the queue and get their Start in the same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        // Cleared even when the component is skipped below. One disabled before its Start thus
        // leaves the queue and can be queued again by WakeComponent when it is next enabled.
        c->startQueued_ = false;
        if (c->started_ || c->markedForDestroy_ || !c->enableCalled_) continue;
        // Set before the call, so a Start that wakes or toggles its own component does not queue
        // it a second time.
        c->started_ = true;
        Guarded(log(), *c, "Start", [c] { c->Start(); });
    }
    startQueue_.clear();
}

void World::RunFixedSteps() {
    if (time.timeScale <= 0.0f) return;
    fixedAccumulator_ += time.deltaTime;
    int steps = 0;
    const double fixedDt = time.fixedDeltaTime;
    const float savedDelta = time.deltaTime;
    // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over; the next frame of
    // 0.05 then has 0.06 and runs three. The small tolerance keeps rounding in the sum from
    // pushing a step that is due into the next frame.
    while (fixedAccumulator_ + 1e-9 >= fixedDt && steps < time.maxFixedStepsPerFrame) {
        fixedAccumulator_ -= fixedDt;
        ++steps;
        time.fixedStepCount++;
        time.fixedTimeD += fixedDt;
        time.fixedTime = static_cast<float>(time.fixedTimeD);
        // FixedUpdate, the systems and the fixed-step routines read the fixed step as deltaTime.
        // The frame's own value is put back after each step, so Update does not see the fixed one.
        time.deltaTime = time.fixedDeltaTime;
        // The count is taken once, so components added by a hook wait for a later pass. The list
        // may be reallocated by such an addition, which is why the loop goes by index, and a slot
        // may have been emptied, hence the null test.
        for (size_t i = 0, n = components_.size(); i < n; ++i) {
            Component* c = components_[i];
            if (c && c->started_ && c->enableCalled_ && !c->markedForDestroy_)
                Guarded(log(), *c, "FixedUpdate", [c] { c->FixedUpdate(); });
        }
        for (auto& s : systems_) s->FixedStep(time.fixedDeltaTime);
        scheduler_.ResumeRoutines(WaitKind::FixedStep);
        time.deltaTime = savedDelta;
    }
    // Past the cap the rest is dropped rather than carried over: a later frame never has to
    // catch up with a burst of steps.
    if (steps == time.maxFixedStepsPerFrame && fixedAccumulator_ > fixedDt) fixedAccumulator_ = 0;
}

void World::RunUpdates() {
    for (size_t i = 0, n = components_.size(); i < n; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enableCalled_ && !c->markedForDestroy_)
            Guarded(log(), *c, "Update", [c] { c->Update(); });
    }
}

void World::RunSystemsPostUpdate() {
    for (auto& s : systems_) s->PostUpdate(time.deltaTime);
}

void World::RunLateUpdates() {
    for (size_t i = 0, n = components_.size(); i < n; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enableCalled_ && !c->markedForDestroy_)
            Guarded(log(), *c, "LateUpdate", [c] { c->LateUpdate(); });
    }
}

void World::RunEndOfFrame() {
    endOfFrameCount_++;
    scheduler_.ResumeRoutines(WaitKind::EndOfFrame);
}

// ---------------------------------------------------------------- objects

GameObject* World::ListObject(std::string name, Transform* parent) {
    // Linked to the parent directly and not through SetParent: no hook runs, and the local pose
    // stays at its defaults, so the object starts at the parent's pose.
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* go = objects_.back().get();
    go->worldSlot_ = objects_.size() - 1;
    if (parent) {
        go->transform_.parent_ = parent;
        parent->children_.push_back(&go->transform_);
    }
    return go;
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    GameObject* go = ListObject(std::move(name), parent);
    // A child belongs to its parent's scene, even when another scene is the active one.
    go->sceneId_ = parent ? parent->gameObject().sceneId_ : scenes_.active().id;
    UpdateHierarchyActive(*go, parent ? parent->gameObject().activeInHierarchy_ : true);
    return go;
}

// The object is listed but inert: its components stay out of the update list, no hook runs and the
// Find methods skip it. It ends in either Activate or DiscardDetached.
GameObject* World::CreateDetached(std::string name, Transform* parent) {
    GameObject* go = ListObject(std::move(name), parent);
    go->detached_ = true;
    go->sceneId_ = scenes_.active().id;
    return go;
}

void World::DiscardDetached(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> all;
    // The subtrees are collected before any link is cut, because the walk follows the child lists
    // cleared below.
    for (GameObject* r : roots) CollectSubtree(*r, all);
    for (GameObject* go : all) {
        // A live parent outlasts this call and must drop its pointer to the child. A detached
        // parent needs no search here.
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
    // Closing the gaps moved later objects forward, so their slots have to be renumbered at once.
    NumberObjects();
}

void World::Activate(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> all;
    for (GameObject* r : roots) CollectSubtree(*r, all);
    // All components are listed and all objects lose their detached mark before the first hook
    // runs. A hook in the first root can therefore already reach the objects of the others.
    for (GameObject* go : all) {
        go->detached_ = false;
        for (auto& c : go->components_) {
            c->worldSlot_ = components_.size();
            components_.push_back(c.get());
        }
    }
    for (GameObject* r : roots) {
        Transform* p = r->transform_.parent_;
        if (p) r->sceneId_ = p->gameObject().sceneId_;
        UpdateHierarchyActive(*r, p ? p->gameObject().activeInHierarchy_ : true);
    }
}

// Gives parents before their children and siblings in order. The hooks, the update list and the
// order of freeing follow this sequence.
void World::CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
    out.push_back(&go);
    for (Transform* c : go.transform_.children_) CollectSubtree(c->gameObject(), out);
}

Component* World::AttachComponent(GameObject& go, std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = &go;
    // The type is looked up from the object's real class when the caller has not set one;
    // CallOperation needs it to find operations by name.
    if (!raw->type_) raw->SetType(Registry::Find(std::type_index(typeid(*raw))));
    go.components_.push_back(std::move(c));
    // The object keeps the union of what its components listen for, so adding one can just merge
    // its bits in.
    go.contactHooks_ |= raw->contactHooks();
    if (!go.detached_) {
        raw->worldSlot_ = components_.size();
        components_.push_back(raw);
    }
    return raw;
}

// On an active object Awake runs before this returns, and OnEnable too if the component is
// enabled, while Start waits for RunStarts. Gives nullptr and logs an error when the type has no
// create function.
Component* World::AddComponent(GameObject& go, const TypeInfo& type) {
    if (!type.create) {
        log().Error("AddComponent: " + type.name + " cannot be created on its own");
        return nullptr;
    }
    std::unique_ptr<Component> c = type.create();
    c->SetType(&type);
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
    // Children depend on their parent through this flag alone, so when it has not changed the
    // whole subtree can be left as it is.
    if (now == go.activeInHierarchy_) return;
    go.activeInHierarchy_ = now;
    if (now) {
        // A hook may switch the object off again halfway; the components not yet reached are then
        // left asleep.
        for (size_t i = 0; i < go.components_.size() && go.activeInHierarchy_; ++i)
            WakeComponent(*go.components_[i]);
    } else {
        for (size_t i = 0; i < go.components_.size(); ++i) SleepComponent(*go.components_[i]);
        // Switching an object off ends its routines, whereas disabling a single component through
        // OnEnabledChanged does not.
        scheduler_.StopRoutinesOf(go);
    }
    auto& kids = go.transform_.children_;
    for (size_t i = 0; i < kids.size(); ++i)
        UpdateHierarchyActive(kids[i]->gameObject(), go.activeInHierarchy_);
}

// Awake runs once in a component's life, on the first wake of an active object, even if the
// component itself is disabled. OnEnable needs both the object active and the component enabled,
// and enableCalled_ pairs it with exactly one later OnDisable.
void World::WakeComponent(Component& c) {
    GameObject& go = *c.gameObject_;
    if (!go.activeInHierarchy_ || c.markedForDestroy_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        Guarded(log(), c, "Awake", [&c] { c.Awake(); });
        // Awake may have switched the object off or destroyed it, in which case OnEnable must not
        // follow.
        if (!go.activeInHierarchy_ || c.markedForDestroy_) return;
    }
    if (c.enabled_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        Guarded(log(), c, "OnEnable", [&c] { c.OnEnable(); });
        // A component that has had its Start is not queued again when it is re-enabled.
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(&c);
        }
    }
}

void World::SleepComponent(Component& c) {
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    Guarded(log(), c, "OnDisable", [&c] { c.OnDisable(); });
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // The mark goes on the root because UnloadForSceneChange looks at roots; the whole tree the
    // object belongs to is kept.
    go->transform_.root().gameObject().dontDestroyOnLoad_ = true;
}

// A plain name matches an active object at any depth, while in "a/b" the first part has to be a
// root. If one root named "a" has no active "b", the search goes on with the next root of that
// name.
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

// Matches are appended, so what the caller already has in the list stays.
void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    for (auto& o : objects_)
        if (o && !o->detached_ && !o->markedForDestroy_ && o->activeInHierarchy_ && o->tag == tag)
            out.push_back(o.get());
}

// ---------------------------------------------------------------- destruction

void World::Destroy(GameObject* go, float delay) {
    if (!go || go->markedForDestroy_) return;
    if (delay > 0) {
        // The object is not marked yet and goes on running until then. The due time is in game
        // time: a delay of 2 asked for at 10 falls due at 12, and a time scale of 0 holds it back.
        delayedDestroys_.push_back({go, go->life(), true, time.timeD + delay});
        return;
    }
    // The whole subtree is marked at once (nothing runs in between, so no list is needed).
    auto mark = [](auto& self, GameObject& o) -> void {
        o.markedForDestroy_ = true;
        for (auto& c : o.components_) c->markedForDestroy_ = true;
        for (Transform* child : o.transform_.children_) self(self, child->gameObject());
    };
    mark(mark, *go);
    // The mark stops updates at once and makes a repeated Destroy do nothing; hooks and freeing
    // wait for RunDestroys. The life token tells later whether the object went away by another
    // path first.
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
    // One pass that keeps the destroys not yet due in their order (a battle has hundreds of
    // shots waiting for their end of life).
    size_t kept = 0;
    for (size_t i = 0; i < delayedDestroys_.size(); ++i) {
        DelayedDestroy d = delayedDestroys_[i];
        if (d.life.expired()) continue;
        if (d.due > time.timeD) {
            // If the first of three entries is due and the others are not, the second moves to
            // place 0 and the third to place 1, and the list is then cut to two.
            if (kept != i) delayedDestroys_[kept] = std::move(delayedDestroys_[i]);
            ++kept;
            continue;
        }
        // Those due now enter the queues handled below, so they are gone by the end of this same
        // call.
        if (d.isObject)
            Destroy(static_cast<GameObject*>(d.target));
        else
            Destroy(static_cast<Component*>(d.target));
    }
    delayedDestroys_.resize(kept);
    for (auto& s : systems_) s->BeforeDestroy();
    for (size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
        // The entry is copied out because a hook may call Destroy and grow the queue, which can
        // move its storage. Entries added this way are handled in the same loop.
        auto [c, life] = componentDestroyQueue_[i];
        if (!life.expired()) DestroyComponentNow(*c);
    }
    // Components that the object hooks below ask to destroy land in the emptied queue and wait for
    // the next RunDestroys.
    componentDestroyQueue_.clear();
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        auto [go, life] = destroyQueue_[i];
        if (!life.expired()) DestroyNow(*go);
    }
    destroyQueue_.clear();
}

// OnDisable comes before OnDestroy, and a component that was not awoken gets neither. Routines and
// delayed calls are dropped after the hooks, so those started inside a hook go as well.
void World::DestroyComponentNow(Component& c) {
    c.markedForDestroy_ = true;
    SleepComponent(c);
    if (c.awoken_) Guarded(log(), c, "OnDestroy", [&c] { c.OnDestroy(); });
    scheduler_.StopRoutinesOf(c);
    scheduler_.CancelInvoke(c, {});
    if (c.startQueued_) std::erase(startQueue_, &c);
    ClearSlot(c);
    // The owner is fetched while the component still exists, as it is needed after the erase.
    GameObject& go = *c.gameObject_;
    auto& list = go.components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);  // `c` is gone from here on
    // The union cannot tell which component set a bit, so it is built again from those left.
    go.contactHooks_ = 0;
    for (const auto& left : list) go.contactHooks_ |= left->contactHooks();
    needsCompact_ = true;
}

void World::DestroyNow(GameObject& root) {
    // The list's capacity is kept for the next destroy (one begun inside a hook below takes a
    // list of its own).
    std::vector<GameObject*> all;
    all.swap(destroyScratch_);
    all.clear();
    CollectSubtree(root, all);
    for (GameObject* o : all) {
        o->markedForDestroy_ = true;
        for (auto& c : o->components_) c->markedForDestroy_ = true;
    }
    // Hooks run while the whole subtree still exists.
    for (GameObject* o : all) {
        // The whole subtree gets OnDisable before the first OnDestroy, so each OnDestroy finds its
        // relatives already disabled but still in memory.
        for (auto& c : o->components_) SleepComponent(*c);
        o->activeInHierarchy_ = false;
    }
    for (GameObject* o : all) {
        for (auto& c : o->components_)
            if (c->awoken_) Guarded(log(), *c, "OnDestroy", [&c] { c->OnDestroy(); });
        scheduler_.StopRoutinesOf(*o);
    }
    // Just the root is unlinked, because it is the one whose parent survives; the links inside the
    // subtree disappear with it.
    if (Transform* p = root.transform_.parent_) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &root.transform_), sib.end());
        root.transform_.parent_ = nullptr;
    }
    FreeObjects(all);
    all.clear();
    // A destroy begun in a hook may have left its own buffer here. The larger of the two is kept,
    // already emptied, so no pointer to a freed object stays behind.
    if (all.capacity() > destroyScratch_.capacity()) all.swap(destroyScratch_);
}

namespace {

// The components one free takes out of the start queue. A shot or an effect is a handful of
// pointers, kept on the stack and compared one by one; a scene's worth goes into a hash set.
class DoomedSet {
  public:
    static constexpr size_t kFew = 32;
    // The count fixes the storage for good: 5 use the array, 33 the hash set. The array has no
    // bounds check, so Add must not be called more often than the count given.
    explicit DoomedSet(size_t count) : small_(count <= kFew) {}
    void Add(const void* p) {
        if (small_)
            few_[size_++] = p;
        else
            many_.insert(p);
    }
    bool Contains(const void* p) const {
        return small_ ? std::find(few_, few_ + size_, p) != few_ + size_ : many_.count(p) != 0;
    }

  private:
    bool small_;
    size_t size_ = 0;
    const void* few_[kFew];
    std::unordered_set<const void*> many_;
};

}  // namespace

// Runs no hooks; callers have dealt with those. The start queue and the component slots are
// cleared first, because both steps read components that the last loop frees.
void World::FreeObjects(const std::vector<GameObject*>& doomed) {
    // Components still waiting for their Start leave the queue (most of those freed never were).
    size_t queued = 0;
    for (GameObject* go : doomed)
        for (auto& c : go->components_) queued += c->startQueued_;
    if (queued > 0) {
        DoomedSet gone(queued);
        for (GameObject* go : doomed)
            for (auto& c : go->components_)
                if (c->startQueued_) gone.Add(c.get());
        std::erase_if(startQueue_, [&](Component* c) { return gone.Contains(c); });
    }
    // Each one knows its place in the lists, so a volley of shots costs no search.
    for (GameObject* go : doomed)
        for (auto& c : go->components_) ClearSlot(*c);
    // Destroyed in the order given (parents before their children), as before.
    for (GameObject* go : doomed) {
        // Emptying the slot frees the object and its components, while the other slots keep their
        // numbers until the list is closed up.
        std::unique_ptr<GameObject>* slot = SlotOf(*go);
        if (slot) slot->reset();
    }
    needsCompact_ = true;
}

void World::Compact() {
    if (!needsCompact_ && !scheduler_.needsCompact()) return;
    needsCompact_ = false;
    // The order is kept, so components go on updating in the same sequence. [A, empty, B] becomes
    // [A, B], and B's slot changes from 2 to 1. The gaps must go first, since the renumbering
    // reads every entry.
    std::erase(components_, nullptr);
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->worldSlot_ = i;
    std::erase_if(objects_, [](auto& o) { return !o; });
    NumberObjects();
    scheduler_.Compact();
}

void World::NumberObjects() {
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldSlot_ = i;
}

void World::ClearSlot(const Component& c) {
    // Components of objects still being built never joined the list.
    if (c.worldSlot_ < components_.size() && components_[c.worldSlot_] == &c)
        components_[c.worldSlot_] = nullptr;
}

std::unique_ptr<GameObject>* World::SlotOf(const GameObject& go) {
    // The stored number is trusted only if that slot really holds this object.
    if (go.worldSlot_ < objects_.size() && objects_[go.worldSlot_].get() == &go)
        return &objects_[go.worldSlot_];
    for (auto& o : objects_)  // never expected: every change of the list renumbers it
        if (o.get() == &go) return &o;
    return nullptr;
}

// ---------------------------------------------------------------- operations

bool World::CallOperation(Component& c, std::string_view name) {
    const OperationInfo* op = c.type_ ? c.type_->FindOperation(name) : nullptr;
    if (!op) {
        log().Error(std::string(c.typeName()) + " has no operation \"" + std::string(name) + "\"");
        return false;
    }
    Guarded(log(), c, op->name.c_str(), [&] { op->call(c); });
    return true;
}

// ---------------------------------------------------------------- scene change

void World::UnloadForSceneChange() {
    // The roots are gathered first because the hooks run by DestroyNow may change the object list.
    // Children of a kept root are not listed and survive with it.
    std::vector<GameObject*> doomed;
    for (auto& o : objects_)
        if (o && !o->detached_ && !o->transform_.parent_ && !o->dontDestroyOnLoad_)
            doomed.push_back(o.get());
    std::vector<std::weak_ptr<LifeToken>> lives;
    // The tokens are taken while all the objects are alive; a root that goes away during an
    // earlier destroy is then recognised without touching its memory.
    for (GameObject* g : doomed) lives.push_back(g->life());
    for (size_t i = 0; i < doomed.size(); ++i)
        if (!lives[i].expired()) DestroyNow(*doomed[i]);
    // Delayed destroys of objects that are gone are dropped now, and those of surviving objects
    // keep their due time.
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](auto& d) { return d.life.expired(); }),
                           delayedDestroys_.end());
}

}  // namespace hs
