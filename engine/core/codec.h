#pragma once
// How each field type is read from and written to scene files. Every read error
// names what was expected and what was found; the loader adds file and JSON path.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace hs {

using Json = nlohmann::ordered_json;

class GameObject;
class Component;
struct TemplateDoc;

// `text` with its control characters written as escapes (\n, \t, \u001b), so that a
// message quoting a name from a file or the command line stays on one line.
std::string EscapeControlChars(std::string_view text);

// A load or validation failure; `what()` is the complete message for the user, on one line.
class SceneError : public std::runtime_error {
  public:
    explicit SceneError(const std::string& what) : std::runtime_error(EscapeControlChars(what)) {}
};

// A template (a scene-file object tree kept as a separate document) by name.
struct Template {
    std::string name;
    std::shared_ptr<const TemplateDoc> doc;
    explicit operator bool() const { return doc != nullptr; }
};

// What a codec may ask of the loader while it reads a field.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    // Binds a reference once the whole object tree exists. `bind` returns an
    // error text when the object at `path` cannot serve (for example, lacks the component).
    virtual void DeferReference(const std::string& path,
                                std::function<std::string(GameObject&)> bind) = 0;
    virtual std::shared_ptr<const TemplateDoc> ResolveTemplate(const std::string& name) = 0;
    [[noreturn]] void Fail(const std::string& what) const {
        throw SceneError(pointer + ": " + what);
    }

    std::string pointer;  // JSON pointer of the value being read
};

std::string DescribeJson(const Json& j);  // `"ten"`, `3.5`, `an object`, ...
std::string PathOf(const GameObject* go);
std::string PathOfComponent(const Component* c);
std::string ComponentTypeName(const std::type_info& t);

template <class V, class Enable = void>
struct Codec;

template <>
struct Codec<bool> {
    static std::string Name() { return "boolean"; }
    static void Load(bool& v, const Json& j, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.Fail("expected boolean, got " + DescribeJson(j));
        v = j.get<bool>();
    }
    static Json Dump(bool v) { return v; }
};

template <>
struct Codec<int> {
    static std::string Name() { return "integer"; }
    static void Load(int& v, const Json& j, LoadContext& ctx) {
        if (!j.is_number_integer()) ctx.Fail("expected integer, got " + DescribeJson(j));
        long long wide = j.is_number_unsigned() && j.get<unsigned long long>() > 0x7fffffffull
                             ? 0x80000000ll
                             : j.get<long long>();
        if (wide < INT32_MIN || wide > INT32_MAX)
            ctx.Fail("expected integer in " + std::to_string(INT32_MIN) + ".." +
                     std::to_string(INT32_MAX) + ", got " + DescribeJson(j));
        v = static_cast<int>(wide);
    }
    static Json Dump(int v) { return v; }
};

// A JSON number as a float; a value beyond the float range is an error, not infinity.
float LoadFloat(const Json& j, LoadContext& ctx);

template <>
struct Codec<float> {
    static std::string Name() { return "number"; }
    static void Load(float& v, const Json& j, LoadContext& ctx) {
        if (!j.is_number()) ctx.Fail("expected number, got " + DescribeJson(j));
        v = LoadFloat(j, ctx);
    }
    static Json Dump(float v) { return v; }
};

template <>
struct Codec<std::string> {
    static std::string Name() { return "string"; }
    static void Load(std::string& v, const Json& j, LoadContext& ctx) {
        if (!j.is_string()) ctx.Fail("expected string, got " + DescribeJson(j));
        v = j.get<std::string>();
    }
    static Json Dump(const std::string& v) { return v; }
};

void LoadFloats(float* out, int n, const Json& j, LoadContext& ctx, const char* what);
Json DumpFloats(const float* v, int n);

template <>
struct Codec<Vector2> {
    static std::string Name() { return "[x, y]"; }
    static void Load(Vector2& v, const Json& j, LoadContext& ctx) {
        LoadFloats(&v.x, 2, j, ctx, Name().c_str());
    }
    static Json Dump(const Vector2& v) { return DumpFloats(&v.x, 2); }
};
template <>
struct Codec<Vector3> {
    static std::string Name() { return "[x, y, z]"; }
    static void Load(Vector3& v, const Json& j, LoadContext& ctx) {
        LoadFloats(&v.x, 3, j, ctx, Name().c_str());
    }
    static Json Dump(const Vector3& v) { return DumpFloats(&v.x, 3); }
};
// Colours are [r, g, b] or [r, g, b, a] in 0..1.
template <>
struct Codec<Color> {
    static std::string Name() { return "[r, g, b, a]"; }
    static void Load(Color& v, const Json& j, LoadContext& ctx);
    static Json Dump(const Color& v) { return DumpFloats(&v.x, 4); }
};
// Rotations are written as Euler angles in degrees.
template <>
struct Codec<Quaternion> {
    static std::string Name() { return "euler [x, y, z]"; }
    static void Load(Quaternion& v, const Json& j, LoadContext& ctx);
    static Json Dump(const Quaternion& v);
};
// Curves are a list of keys [time, value] or [time, value, inTangent, outTangent];
// keys without tangents are joined by straight lines.
template <>
struct Codec<AnimationCurve> {
    static std::string Name() { return "curve [[t, v], ...]"; }
    static void Load(AnimationCurve& v, const Json& j, LoadContext& ctx);
    static Json Dump(const AnimationCurve& v);
};

template <>
struct Codec<Template> {
    static std::string Name() { return "template name"; }
    static void Load(Template& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            v = {};
            return;
        }
        if (!j.is_string()) ctx.Fail("expected template name, got " + DescribeJson(j));
        v.name = j.get<std::string>();
        v.doc = ctx.ResolveTemplate(v.name);
    }
    static Json Dump(const Template& v) { return v.doc ? Json(v.name) : Json(nullptr); }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Name() { return "integer"; }
    static void Load(E& v, const Json& j, LoadContext& ctx) {
        int i = 0;
        Codec<int>::Load(i, j, ctx);
        v = static_cast<E>(i);
    }
    static Json Dump(E v) { return static_cast<int>(v); }
};

template <class T>
struct Codec<Ref<T>> {
    static std::string Name() { return "path of " + ComponentTypeName(typeid(T)); }
    static void Load(Ref<T>& v, const Json& j, LoadContext& ctx) {
        v = nullptr;
        if (j.is_null()) return;
        if (!j.is_string()) ctx.Fail("expected object path, got " + DescribeJson(j));
        Ref<T>* target = &v;
        ctx.DeferReference(j.get<std::string>(), [target](GameObject& go) -> std::string {
            if constexpr (std::is_same_v<T, GameObject>) {
                *target = &go;
                return {};
            } else {
                T* c = FindOn(go);
                if (!c) return "object has no " + ComponentTypeName(typeid(T));
                *target = c;
                return {};
            }
        });
    }
    static Json Dump(const Ref<T>& v) {
        if (!v) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            return PathOf(v.get());
        else
            return PathOfComponent(dynamic_cast<const Component*>(v.get()));
    }
    static T* FindOn(GameObject& go);  // defined in reflection.h, where GameObject is complete
};

template <class V>
struct Codec<std::vector<V>> {
    static std::string Name() { return "list of " + Codec<V>::Name(); }
    static void Load(std::vector<V>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) ctx.Fail("expected " + Name() + ", got " + DescribeJson(j));
        v.clear();
        v.resize(j.size());
        std::string base = ctx.pointer;
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.pointer = base + "/" + std::to_string(i);
            Codec<V>::Load(v[i], j[i], ctx);
        }
        ctx.pointer = base;
    }
    static Json Dump(const std::vector<V>& v) {
        Json a = Json::array();
        for (const V& e : v) a.push_back(Codec<V>::Dump(e));
        return a;
    }
};

}  // namespace hs
