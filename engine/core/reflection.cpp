/*
 * Queues component types as a name, a type and a builder function, and turns each into a finished
 * TypeInfo only when a lookup needs it. A lookup by type builds just that type, while a lookup by
 * name or a full listing builds everything queued. Builders re-enter Registry::Find when they
 * inherit a base, which is what puts bases first.
 */
#include "engine/core/reflection.h"

#include <algorithm>
#include <map>

namespace hs {

namespace {
struct Pending {
    std::string name;
    std::type_index type;
    Registry::Builder builder;
};
struct RegistryData {
    std::vector<Pending> pending;
    std::map<std::type_index, std::unique_ptr<TypeInfo>> built;
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::map<std::type_index, bool> building;
};
RegistryData& Data() {
    static RegistryData d;
    return d;
}
TypeInfo* Build(const Pending& p) {
    RegistryData& d = Data();
    auto it = d.built.find(p.type);
    if (it != d.built.end()) return it->second.get();
    // Stops endless recursion: if A inherits B and B inherits A, Build(A) leads to Build(B), which
    // asks for A again while A is flagged but not yet in built.
    if (d.building[p.type]) throw std::logic_error("component registration cycle: " + p.name);
    d.building[p.type] = true;
    auto info = std::make_unique<TypeInfo>();
    info->name = p.name;
    info->type = p.type;
    p.builder(*info);
    // Numbered once built: building a type builds its bases first.
    info->index = static_cast<int>(d.built.size());
    // The map holds the TypeInfo through a unique_ptr, so this address stays valid as more types
    // are added.
    TypeInfo* raw = info.get();
    d.built[p.type] = std::move(info);
    d.byName[p.name] = raw;
    return raw;
}
void BuildAll() {
    RegistryData& d = Data();
    // Add keeps one entry per type, so equal counts mean nothing is left to build.
    if (d.built.size() == d.pending.size()) return;
    for (const Pending& p : d.pending) Build(p);
}
}  // namespace

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
const OperationInfo* TypeInfo::FindOperation(std::string_view n) const {
    for (const OperationInfo& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

void Registry::Add(std::string name, std::type_index type, Builder builder) {
    RegistryData& d = Data();
    for (const Pending& p : d.pending)
        if (p.type == type) return;
    d.pending.push_back({std::move(name), type, builder});
}

const TypeInfo* Registry::Find(std::string_view name) {
    BuildAll();
    auto& m = Data().byName;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) {
    RegistryData& d = Data();
    auto it = d.built.find(type);
    if (it != d.built.end()) return it->second.get();
    // Must not go through BuildAll: a builder calls this for its base, and BuildAll would come
    // back to the half-built type and throw.
    for (const Pending& p : d.pending)
        if (p.type == type) return Build(p);
    return nullptr;
}

std::vector<const TypeInfo*> Registry::All() {
    BuildAll();
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : Data().byName) out.push_back(info);
    return out;
}

namespace detail {
void AddEnabledField(TypeInfo& info) {
    info.fields.push_back(FieldInfo{"enabled", "boolean",
                                    [](Component& c, const Json& j, LoadContext& ctx) {
                                        // Loading goes through SetEnabled, not through a member
                                        // pointer as TypeBuilder::field does.
                                        bool v = true;
                                        Codec<bool>::Load(v, j, ctx);
                                        c.SetEnabled(v);
                                    },
                                    [](const Component& c) { return Json(c.enabled()); }});
}
}  // namespace detail

}  // namespace hs
