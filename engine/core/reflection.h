#pragma once
// One table per component type: its scene-editable fields and its named operations.
// The same table serves the scene loader, Invoke by name, UI buttons, the runner's
// `call` input, field dumps and watches, and validation messages.
//
//   HS_COMPONENT(Game_Manager) {
//       t.field("HeelValue", &Game_Manager::HeelValue);
//       t.op("NextLevel", &Game_Manager::NextLevel);
//   }
//
// The table sits beside the type's code, but nothing registers it by itself: HS_COMPONENT
// defines `void RegisterComponent_Game_Manager()` in the enclosing namespace, and the layer's
// list of types calls it (race/register_race.cpp: `HS_REGISTER_COMPONENT(Game_Manager);`).
// A type missing from its layer's list is unknown to scenes and templates. Programs call
// their layers' lists at the start of main; registering a type again is harmless. Tables are
// built on first use, bases first, so the lists may name types in any order.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/codec.h"
#include "engine/core/game_object.h"

namespace hs {

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<void(Component&, const Json&, LoadContext&)> load;
    std::function<Json(const Component&)> dump;
};

struct OperationInfo {
    std::string name;
    std::function<void(Component&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    unsigned char contactHooks = kAllContactHooks;
    int index = -1;  // registered types are numbered from 0

    const FieldInfo* FindField(std::string_view n) const;
    const OperationInfo* FindOperation(std::string_view n) const;
};

class Registry {
  public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    // Throws for an unregistered type, where Find returns null, so callers can use the reference
    // without a check.
    template <class T>
    static const TypeInfo& Of() {
        const TypeInfo* t = Find(std::type_index(typeid(T)));
        if (!t)
            throw std::logic_error(std::string("component type not registered: ") +
                                   typeid(T).name());
        return *t;
    }
    static std::vector<const TypeInfo*> All();

    using Builder = void (*)(TypeInfo&);
    // Called by a type's registration function; a type added before is left as it is.
    static void Add(std::string name, std::type_index type, Builder builder);
};

template <class V>
struct IsRef : std::false_type {};
template <class V>
struct IsRef<Ref<V>> : std::true_type {};
// Looks through vectors, nested ones too: a vector of Ref<V> inherits from IsRef<Ref<V>>, which is
// true.
template <class V>
struct IsRef<std::vector<V>> : IsRef<V> {};

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class V>
    TypeBuilder& field(std::string name, V T::*member) {
        // The lambdas capture only the member pointer. The component comes in with each call, so
        // one table serves all instances of T.
        info_.fields.push_back(FieldInfo{std::move(name), Codec<V>::Name(),
                                         [member](Component& c, const Json& j, LoadContext& ctx) {
                                             Codec<V>::Load(static_cast<T&>(c).*member, j, ctx);
                                         },
                                         [member](const Component& c) {
                                             return Codec<V>::Dump(static_cast<const T&>(c).*
                                                                   member);
                                         }});
        return *this;
    }
    // A field declared on a base class of T.
    template <class V, class B>
    requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>) TypeBuilder& field(std::string name,
                                                                                  V B::*member) {
        // Converting to V T::* selects the overload above, whose lambdas cast to T.
        return field(std::move(name), static_cast<V T::*>(member));
    }
    // A field read and written through accessors. Not for references: they bind after
    // the whole tree is built, and a setter would only see a temporary.
    template <class V>
    TypeBuilder& property(std::string name, std::function<V(const T&)> get,
                          std::function<void(T&, const V&)> set) {
        static_assert(!IsRef<V>::value, "reference fields must be plain members");
        info_.fields.push_back(FieldInfo{
            std::move(name), Codec<V>::Name(),
            [set](Component& c, const Json& j, LoadContext& ctx) {
                // Loads into a value-initialized temporary, not the component's present value, so
                // the setter receives whatever the codec left in v.
                V v{};
                Codec<V>::Load(v, j, ctx);
                set(static_cast<T&>(c), v);
            },
            [get](const Component& c) { return Codec<V>::Dump(get(static_cast<const T&>(c))); }});
        return *this;
    }
    TypeBuilder& op(std::string name, void (T::*method)()) {
        info_.operations.push_back(OperationInfo{
            std::move(name), [method](Component& c) { (static_cast<T&>(c).*method)(); }});
        return *this;
    }
    TypeBuilder& op(std::string name, std::function<void(T&)> fn) {
        info_.operations.push_back(
            OperationInfo{std::move(name), [fn](Component& c) { fn(static_cast<T&>(c)); }});
        return *this;
    }
    // Takes over the fields and operations of a registered base component type.
    template <class Base>
    TypeBuilder& inherit() {
        static_assert(std::is_base_of_v<Base, T>);
        // May build Base on the spot, so it does not matter which of the two types was registered
        // first.
        const TypeInfo& base = Registry::Of<Base>();
        // Names already present win over the base's, which is how the enabled field added by
        // Registrar::Build avoids a duplicate. To replace an inherited field or operation,
        // register it before calling inherit: one added afterwards is appended behind the base's
        // entry, and FindField and FindOperation return the first match.
        for (const FieldInfo& f : base.fields)
            if (!info_.FindField(f.name)) info_.fields.push_back(f);
        for (const OperationInfo& o : base.operations)
            if (!info_.FindOperation(o.name)) info_.operations.push_back(o);
        return *this;
    }

  private:
    TypeInfo& info_;
};

namespace detail {
void AddEnabledField(TypeInfo& info);

template <class T>
struct ComponentTable {
    using Reflect = void (*)(TypeBuilder<T>&);
    static inline Reflect reflect = nullptr;
    static void Register(const char* name, Reflect r) {
        reflect = r;
        Registry::Add(name, std::type_index(typeid(T)), &Build);
    }
    static void Build(TypeInfo& info) {
        if constexpr (!std::is_abstract_v<T>) info.create = [] { return std::make_unique<T>(); };
        info.contactHooks = ContactHooksOf<T>();
        AddEnabledField(info);
        TypeBuilder<T> b(info);
        reflect(b);
    }
};
}  // namespace detail

#define HS_COMPONENT_NAMED(Type, Name)                                          \
    static void hs_reflect_##Type(::hs::TypeBuilder<Type>& t);                  \
    void RegisterComponent_##Type();                                            \
    void RegisterComponent_##Type() {                                           \
        ::hs::detail::ComponentTable<Type>::Register(Name, &hs_reflect_##Type); \
    }                                                                           \
    static void hs_reflect_##Type([[maybe_unused]] ::hs::TypeBuilder<Type>& t)
#define HS_COMPONENT(Type) HS_COMPONENT_NAMED(Type, #Type)

// One entry of a layer's list of types. It declares the type's registration function in the
// namespace around the list, so the list is a function of the namespace the type's HS_COMPONENT
// stands in (not of an anonymous namespace, where the entry fails to link).
#define HS_REGISTER_COMPONENT(Type)      \
    do {                                 \
        void RegisterComponent_##Type(); \
        RegisterComponent_##Type();      \
    } while (false)

template <class T>
T* Codec<Ref<T>>::FindOn(GameObject& go) {
    return go.GetComponent<T>();
}

template <class T>
T* GameObject::AddComponent() {
    // Of throws std::logic_error if T was not registered. The downcast relies on the table's
    // create function making a T.
    return static_cast<T*>(AddComponent(Registry::Of<T>()));
}

}  // namespace hs
