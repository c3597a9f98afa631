#pragma once
// The checked form of a scene-file object tree: every key, type name and field name
// has been validated, so building it into a world only runs the field codecs.
// A template keeps its plan, which makes each copy cheap to build.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/codec.h"
#include "engine/core/math.h"

namespace hs {

struct TypeInfo;
struct FieldInfo;

// A SceneError whose message already starts with its file (an error inside a nested
// template): outer loaders pass it on as it is instead of naming their own file.
class FileSceneError : public SceneError {
  public:
    using SceneError::SceneError;
};

struct FieldPlan {
    const FieldInfo* field = nullptr;
    Json value;
    std::string pointer;  // JSON pointer of the value
};

struct ComponentPlan {
    const TypeInfo* type = nullptr;
    std::string pointer;
    std::vector<FieldPlan> fields;  // file order
};

struct ObjectPlan {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    bool keep = false;  // kept across scene loads (roots only)
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
    std::string pointer;
    std::vector<ComponentPlan> components;
    std::vector<ObjectPlan> children;
};

// Checks one OBJECT of a scene or template file found at `pointer`. Throws SceneError
// whose message starts with the JSON pointer (the caller adds the file).
ObjectPlan ParseObject(const Json& j, const std::string& pointer, bool isRoot);

// `base` + "/" + `token`, escaped as JSON pointers require ("~" -> "~0", "/" -> "~1").
std::string PointerAppend(const std::string& base, const std::string& token);

// Adds "file: " in front of a SceneError thrown while reading `file`; errors that
// already name their file pass unchanged. Call inside a catch block.
[[noreturn]] void RethrowInFile(const std::string& file);

}  // namespace hs
