#pragma once
// The name of a built-in mesh (Mesh::Primitive) as a scene field: "" for none.
#include <array>

#include "engine/core/enum_names.h"

namespace hs {

struct PrimitiveMeshNames {
    static constexpr const char* kWhat = "primitive mesh";
    static constexpr std::array<const char*, 6> kNames{"Cube",     "Sphere", "Capsule",
                                                       "Cylinder", "Plane",  "Quad"};
    static constexpr bool kAllowEmpty = true;
};
using PrimitiveName = NamedChoice<PrimitiveMeshNames>;

}  // namespace hs
