// World::Instantiate: a fresh copy of a template's object tree, awake on return.
#include "engine/core/world.h"
#include "engine/scene/asset_library.h"
#include "engine/scene/tree_builder.h"

namespace hs {

namespace {

// A detached copy of `doc`'s tree under `parent`, references bound into the copy.
GameObject* BuildCopy(World& world, const TemplateDoc& doc, Transform* parent) {
    // A document made by hand has not been checked yet: check it for this copy.
    ObjectPlan adHoc;
    const ObjectPlan* plan = doc.plan.get();
    if (!plan) {
        adHoc = ParseObject(doc.root, "/template", true);
        plan = &adHoc;
    }
    TreeBuilder builder(world, [&doc](const std::string& name) {
        auto it = doc.templates.find(name);
        if (it == doc.templates.end())
            throw SceneError("template \"" + name + "\" was not loaded with \"" + doc.name + "\"");
        return it->second;
    });
    return builder.Build({plan}, parent).front();
}

// The copy, awake, placed at `pose` (world position and rotation) when given, else at
// the template's own local pose; nullptr with an error line when it cannot be built.
GameObject* InstantiateCopy(World& world, const Template& tpl, Transform* parent,
                            const std::pair<Vector3, Quaternion>* pose) {
    if (!tpl.doc) {
        world.log().Error("Instantiate: no template" +
                          (tpl.name.empty() ? std::string() : " \"" + tpl.name + "\""));
        return nullptr;
    }
    try {
        GameObject* root = BuildCopy(world, *tpl.doc, parent);
        if (pose) root->transform().SetPositionAndRotation(pose->first, pose->second);
        world.Activate({root});
        return root;
    } catch (const SceneError& e) {
        world.log().Error("Instantiate \"" + tpl.doc->name + "\": " + e.what());
        return nullptr;
    }
}

}  // namespace

GameObject* World::Instantiate(const Template& tpl, const Vector3& position,
                               const Quaternion& rotation, Transform* parent) {
    const std::pair<Vector3, Quaternion> pose{position, rotation};
    return InstantiateCopy(*this, tpl, parent, &pose);
}

GameObject* World::Instantiate(const Template& tpl, Transform* parent) {
    return InstantiateCopy(*this, tpl, parent, nullptr);
}

}  // namespace hs
