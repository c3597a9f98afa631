/*
 * Copies a live object tree by dumping each component field to a value and loading it into a new
 * component, so the copy goes through the same field loaders as a scene file. Build walks the
 * original depth first and records which copy stands for which original, while references met on
 * the way are only queued. BindReferences then resolves the queue, so it must run after Build has
 * returned. InstantiateCopyOf drives both steps, then places and activates the finished tree, or
 * discards it on a SceneError.
 */
#include "engine/scene/clone.h"

#include <map>
#include <set>

#include "engine/core/reflection.h"
#include "engine/core/world_internal.h"
#include "engine/scene/asset_library.h"

namespace hs {

namespace {

// Reads the original's field values into the copy the way the scene loader reads a file,
// and binds the copy's references once the whole copy exists.
class CopyContext final : public LoadContext {
  public:
    CopyContext(World& world, const GameObject& original) : world_(world), original_(original) {}

    // Recurses parent first, so each copied child is created under a parent that already exists.
    // The pair goes into counterpart_ before any field is copied, which lets Resolve later map
    // every object of the tree.
    GameObject* Build(const GameObject& src, Transform* parent) {
        GameObject* go = WorldAccess::CreateDetached(world_, src.name, parent);
        if (!root_) root_ = go;  // from here on a failure discards it with its subtree
        made_.insert(go);
        counterpart_[&src] = go;
        go->tag = src.tag;
        go->layer = src.layer;
        const Transform& from = src.transform();
        Transform& to = go->transform();
        to.SetLocalPosition(from.localPosition());
        to.SetLocalRotation(from.localRotation());
        to.SetLocalScale(from.localScale());
        // Copies the object's own flag, not the state inherited from its parents, so a child that
        // is off only because of its parent keeps its own flag on.
        if (!src.activeSelf()) go->SetActive(false);
        for (const auto& c : src.components()) {
            const TypeInfo* type = Registry::Find(std::type_index(typeid(*c)));
            if (!type || !type->create) continue;  // not a registered, creatable type
            Component* copy = WorldAccess::AttachComponent(world_, *go, type->create());
            for (const FieldInfo& f : type->fields) CopyField(f, *c, *copy);
        }
        for (Transform* child : from.children()) Build(child->gameObject(), &to);
        return go;
    }

    void BindReferences() {
        for (Deferred& d : deferred_) {
            GameObject* target = Resolve(d.path);
            if (target) d.bind(*target);  // a target lacking the component leaves the field empty
        }
        deferred_.clear();
    }

    // Binding has to wait because a field may name a sibling or child that Build has not created
    // yet.
    void DeferReference(const std::string& path,
                        std::function<std::string(GameObject&)> bind) override {
        deferred_.push_back(Deferred{path, std::move(bind)});
    }

    std::shared_ptr<const TemplateDoc> ResolveTemplate(const std::string& name) override {
        auto* library = dynamic_cast<AssetLibrary*>(world_.sceneSource());
        if (!library) {
            templateError_ = "template \"" + name + "\": no assets folder to load it from";
            throw SceneError(templateError_);
        }
        try {
            return library->LoadTemplate(name);
        } catch (const SceneError& e) {
            templateError_ = e.what();
            throw;
        }
    }

    GameObject* root() const { return root_; }

  private:
    struct Deferred {
        std::string path;
        std::function<std::string(GameObject&)> bind;
    };

    // Any exception from a load lands here, so templateError_ tells the two cases apart: when set,
    // the saved message ends the whole copy, and when empty, the field is skipped.
    void CopyField(const FieldInfo& f, const Component& from, Component& to) {
        pointer = f.name;
        try {
            f.load(to, f.dump(from), *this);
        } catch (const std::exception&) {
            if (!templateError_.empty()) throw SceneError(templateError_);
            // A read-only field refuses any value: the copy keeps its default.
        }
    }

    // The object a dumped path names: inside the original's tree it is the copy's
    // counterpart, elsewhere the object itself.
    GameObject* Resolve(const std::string& path) const {
        const std::string rootPath = original_.Path();
        const GameObject* found = nullptr;
        if (path == rootPath) {
            // The '/' test keeps a longer name from matching: with root "Car", "Car/Wheel" looks
            // up "Wheel" inside the original, while "Cart/Wheel" goes to FindOutside.
            found = &original_;
        } else if (path.size() > rootPath.size() &&
                   path.compare(0, rootPath.size(), rootPath) == 0 &&
                   path[rootPath.size()] == '/') {
            if (Transform* t =
                    original_.transform().Find(std::string_view(path).substr(rootPath.size() + 1)))
                found = &t->gameObject();
        }
        if (!found) found = FindOutside(path);
        if (!found) return nullptr;
        // Objects outside the copied tree have no entry here, so the reference keeps pointing at
        // the object itself.
        auto it = counterpart_.find(found);
        return it != counterpart_.end() ? it->second : const_cast<GameObject*>(found);
    }

    // First match by path among the world's live root objects, copies being built excluded.
    GameObject* FindOutside(const std::string& path) const {
        const size_t slash = path.find('/');
        const std::string_view first = std::string_view(path).substr(0, slash);
        // When several roots share the first name, one that lacks the rest of the path is passed
        // over and the search goes on to the next.
        for (const auto& o : world_.objects()) {
            if (!o || o->isMarkedForDestroy() || o->transform().parent() || made_.count(o.get()))
                continue;
            if (o->name != first) continue;
            if (slash == std::string::npos) return o.get();
            if (Transform* t = o->transform().Find(std::string_view(path).substr(slash + 1)))
                return &t->gameObject();
        }
        return nullptr;
    }

    World& world_;
    const GameObject& original_;
    std::map<const GameObject*, GameObject*> counterpart_;
    std::set<const GameObject*> made_;
    std::vector<Deferred> deferred_;
    std::string templateError_;
    GameObject* root_ = nullptr;
};

}  // namespace

GameObject* InstantiateCopyOf(World& world, const GameObject& original, const Vector3& position,
                              const Quaternion& rotation, Transform* parent) {
    CopyContext ctx(world, original);
    GameObject* root = nullptr;
    try {
        root = ctx.Build(original, parent);
        ctx.BindReferences();
    } catch (const SceneError& e) {
        // The local root is still null if Build threw, so the partial tree is taken from the
        // context; that is null too if not even the first object was created.
        if (ctx.root()) WorldAccess::DiscardDetached(world, {ctx.root()});
        world.log().Error("Instantiate a copy of \"" + original.name + "\": " + e.what());
        return nullptr;
    }
    // Replaces the position and rotation copied from the original, while the copied local scale
    // stays. It comes before Activate so the objects wake at their final pose.
    root->transform().SetPositionAndRotation(position, rotation);
    world.Activate({root});
    return root;
}

}  // namespace hs
