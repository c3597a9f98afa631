#pragma once
// Builds checked object trees (ObjectPlan) into a world as detached objects: fields are
// set through the reflection table, references are bound once the whole tree exists,
// and nothing wakes until the world activates the roots. Any failure discards every
// object built so far, so a bad scene or template leaves the world as it was.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene/scene_plan.h"

namespace hs {

class TreeBuilder final : public LoadContext {
  public:
    using TemplateResolver = std::function<std::shared_ptr<const TemplateDoc>(const std::string&)>;

    TreeBuilder(World& world, TemplateResolver resolveTemplate);

    // Detached copies of `plans`, under `parent` when given. Paths in references start at
    // one of these roots' names (the first root of that name wins). Throws SceneError
    // whose message starts with the JSON pointer; the world then holds none of them.
    std::vector<GameObject*> Build(const std::vector<const ObjectPlan*>& plans, Transform* parent);

    void DeferReference(const std::string& path,
                        std::function<std::string(GameObject&)> bind) override;
    std::shared_ptr<const TemplateDoc> ResolveTemplate(const std::string& name) override;

  private:
    struct Deferred {
        std::string path;
        std::string pointer;
        std::function<std::string(GameObject&)> bind;
    };

    // `roots`, when given, gets the new object before anything can fail.
    void BuildObject(const ObjectPlan& plan, Transform* parent, std::vector<GameObject*>* roots);
    void LoadField(Component& c, const FieldPlan& field);
    void BindReferences(const std::vector<GameObject*>& roots);

    World& world_;
    TemplateResolver resolveTemplate_;
    std::vector<Deferred> deferred_;
};

// The object at `path` ("Root/Child/Leaf") among `roots`; the first name match wins at
// every level. nullptr when there is none.
GameObject* FindByPath(const std::vector<GameObject*>& roots, const std::string& path);

}  // namespace hs
