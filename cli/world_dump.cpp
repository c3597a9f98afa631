/*
 * Turns live game objects into JSON. DumpWorld writes the clock and the active scene, then starts
 * DumpTree at each object that has no parent. DumpTree appends a DumpObject entry and recurses
 * into the children, all into one flat array, so the hierarchy shows only in the order and in each
 * entry's path.
 */
#include "cli/world_dump.h"

#include "cli/object_paths.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace hs::cli {

namespace {

void DumpTree(const GameObject& go, Json& out) {
    // Returning here also leaves out everything below the object, because its children are reached
    // only through this call.
    if (go.isMarkedForDestroy()) return;
    out.push_back(DumpObject(go));
    for (const Transform* child : go.transform().children()) DumpTree(child->gameObject(), out);
}

}  // namespace

Json DumpObject(const GameObject& go) {
    const Transform& t = go.transform();
    Json o = Json::object();
    o["path"] = go.Path();
    o["name"] = go.name;
    o["tag"] = go.tag;
    o["layer"] = go.layer;
    o["active"] = go.activeSelf();
    o["activeInHierarchy"] = go.activeInHierarchy();
    o["position"] = Codec<Vector3>::Dump(t.position());
    o["rotation"] = Codec<Quaternion>::Dump(t.rotation());
    o["scale"] = Codec<Vector3>::Dump(t.lossyScale());
    Json components = Json::array();
    for (const auto& c : go.components()) {
        if (c->isMarkedForDestroy()) continue;
        Json entry = Json::object();
        // typeid has to see the component itself, not the pointer that holds it, to find the
        // derived type.
        const Component& comp = *c;
        const TypeInfo* type = Registry::Find(std::type_index(typeid(comp)));
        // A type the registry does not know is still listed, under a name made from its typeid and
        // with empty fields.
        entry["type"] = type ? type->name : ComponentTypeName(typeid(comp));
        Json fields = Json::object();
        if (type)
            for (const FieldInfo& f : type->fields) fields[f.name] = f.dump(comp);
        entry["fields"] = std::move(fields);
        components.push_back(std::move(entry));
    }
    o["components"] = std::move(components);
    TidyFloats(o);
    return o;
}

Json DumpWorld(const World& world, const TraceClock& clock) {
    Json doc = Json::object();
    doc["frame"] = clock.frame;
    doc["t"] = Round6(clock.t);
    doc["rt"] = Round6(clock.rt);
    SceneInfo scene = world.GetActiveScene();
    doc["scene"] = Json{{"index", scene.buildIndex}, {"name", scene.name}};
    Json objects = Json::array();
    // Children are skipped here since their root's DumpTree reaches them; taking them too would
    // list them twice.
    for (const auto& o : world.objects())
        if (o && !o->transform().parent()) DumpTree(*o, objects);
    doc["objects"] = std::move(objects);
    return doc;
}

}  // namespace hs::cli
