/*
 * Makes live but still detached objects from checked plans in two passes. BuildObject creates the
 * tree and loads the component fields, during which codecs call back into DeferReference and
 * ResolveTemplate; BindReferences then looks up the recorded paths. The inherited pointer tells
 * those callbacks which field is being loaded. The list of deferred references belongs to the
 * builder, so Build must not be entered again on the same builder while it runs.
 */
#include "engine/scene/tree_builder.h"

#include "engine/core/reflection.h"
#include "engine/core/world_internal.h"

namespace hs {

TreeBuilder::TreeBuilder(World& world, TemplateResolver resolveTemplate)
    : world_(world), resolveTemplate_(std::move(resolveTemplate)) {}

std::vector<GameObject*> TreeBuilder::Build(const std::vector<const ObjectPlan*>& plans,
                                            Transform* parent) {
    std::vector<GameObject*> roots;
    // With the room reserved, recording a new root cannot fail for lack of memory, so no created
    // root escapes the cleanup below.
    roots.reserve(plans.size());
    deferred_.clear();
    try {
        for (const ObjectPlan* plan : plans) BuildObject(*plan, parent, &roots);
        // Waits until every plan is built, so a field may refer to an object that comes later in
        // the file.
        BindReferences(roots);
    } catch (...) {
        deferred_.clear();
        WorldAccess::DiscardDetached(world_, roots);
        throw;
    }
    deferred_.clear();
    return roots;
}

void TreeBuilder::BuildObject(const ObjectPlan& plan, Transform* parent,
                              std::vector<GameObject*>* roots) {
    GameObject* go = WorldAccess::CreateDetached(world_, plan.name, parent);
    if (roots) roots->push_back(go);  // from here on a failure discards it with its subtree
    go->tag = plan.tag;
    go->layer = plan.layer;
    Transform& t = go->transform();
    t.SetLocalPosition(plan.position);
    t.SetLocalRotation(plan.rotation);
    t.SetLocalScale(plan.scale);
    if (!plan.active) go->SetActive(false);
    // A kept object built under a parent is no longer a root, so its flag is ignored there.
    if (plan.keep && !parent) world_.DontDestroyOnLoad(go);

    for (const ComponentPlan& cp : plan.components) {
        Component* c = WorldAccess::AttachComponent(world_, *go, cp.type->create());
        for (const FieldPlan& f : cp.fields) LoadField(*c, f);
    }
    // Children are not added to the roots: they are discarded together with the root they hang
    // from.
    for (const ObjectPlan& child : plan.children) BuildObject(child, &t, nullptr);
}

void TreeBuilder::LoadField(Component& c, const FieldPlan& f) {
    // Must be set before the load, because DeferReference and the error messages read it.
    pointer = f.pointer;
    try {
        f.field->load(c, f.value, *this);
    } catch (const SceneError&) {
        throw;
    } catch (const std::exception& e) {
        // A field setter that rejects its value still gets a located message.
        Fail(std::string("cannot set ") + f.field->name + ": " + e.what());
    }
}

void TreeBuilder::DeferReference(const std::string& path,
                                 std::function<std::string(GameObject&)> bind) {
    // The pointer is copied now, since by binding time the member has moved on to the last field
    // loaded.
    deferred_.push_back(Deferred{path, pointer, std::move(bind)});
}

std::shared_ptr<const TemplateDoc> TreeBuilder::ResolveTemplate(const std::string& name) {
    try {
        return resolveTemplate_(name);
    } catch (const FileSceneError&) {
        throw;  // a problem inside the template's own file
    } catch (const SceneError& e) {
        Fail(e.what());  // a problem with the name itself: say where it was written
    }
}

void TreeBuilder::BindReferences(const std::vector<GameObject*>& roots) {
    for (Deferred& d : deferred_) {
        GameObject* target = FindByPath(roots, d.path);
        if (!target) throw SceneError(d.pointer + ": no object at path \"" + d.path + "\"");
        // The binder reports a refusal as text, and empty text means the reference was set. The
        // first refusal ends the pass, and Build then discards the whole tree.
        std::string problem = d.bind(*target);
        if (!problem.empty()) throw SceneError(d.pointer + ": \"" + d.path + "\": " + problem);
    }
}

// For "Root/Child/Leaf" the root name is "Root" and the rest, "Child/Leaf", is searched below it.
// A path without a slash names a root itself.
GameObject* FindByPath(const std::vector<GameObject*>& roots, const std::string& path) {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (GameObject* root : roots) {
        if (root->name != first) continue;
        if (slash == std::string::npos) return root;
        // Like World::Find: a root of the same name further on may hold the rest of the path.
        if (Transform* t = root->transform().Find(std::string_view(path).substr(slash + 1)))
            return &t->gameObject();
    }
    return nullptr;
}

}  // namespace hs
