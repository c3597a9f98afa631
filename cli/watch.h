#pragma once
// --watch: values followed through the run. A path is one of
//   Object/Path:active             the object's own active flag
//   Object/Path:activeInHierarchy  whether it is active with all its parents
//   Object/Path:position           world position [x, y, z]
//   Object/Path:Component.Field    a reflected field of the first such component on the object
//   Component.Field                the field of the first active component of that type
// A trace line is written at the end of a frame whenever the value (as JSON) differs from the
// last one written; null once the object or component is gone.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/codec.h"

namespace hs {
class World;
struct FieldInfo;
}  // namespace hs

namespace hs::cli {

class TraceWriter;
struct TraceClock;

struct WatchPath {
    enum class Kind { Active, ActiveInHierarchy, Position, ObjectField, TypeField };
    std::string text;  // as given
    Kind kind = Kind::Active;
    std::string objectPath;
    std::string typeName;
    const FieldInfo* field = nullptr;
};

// Parses and checks a watch path (the component type and field must exist). Throws
// std::invalid_argument with a message that names the path.
WatchPath ParseWatchPath(const std::string& text);

// The value now, or nothing when the object or component is not there.
std::optional<Json> ReadWatch(const World& world, const WatchPath& path);

class Watcher {
  public:
    explicit Watcher(std::vector<WatchPath> paths);
    // Writes a line for every value that changed since the last line for it.
    void Sample(const World& world, const TraceClock& clock, TraceWriter& trace);

  private:
    struct Slot {
        WatchPath path;
        bool everResolved = false;
        std::string last;  // compact JSON of the last value written
    };
    std::vector<Slot> slots_;
};

}  // namespace hs::cli
