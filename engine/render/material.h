#pragma once
// A material: a name, a main colour and named colours ("_EmissionColor", ...). Renderers hold
// their own copies, so recolouring one object never recolours another.
//
// Scene form: {"name": "White", "color": [1, 1, 1, 1], "colors": {"_EmissionColor": [0, 0, 0, 1]}}
// ("color" and "colors" optional), or just a name string for a white material of that name.
#include <map>
#include <string>

#include "engine/core/codec.h"
#include "engine/core/math.h"

namespace hs {

struct Material {
    // The main colour's name among the named colours: "_Color" reads and writes `color`.
    static constexpr const char* kMainColor = "_Color";

    std::string name;
    Color color{1, 1, 1, 1};
    std::map<std::string, Color> colors;

    Material() = default;
    explicit Material(std::string n, Color c = Colors::white) : name(std::move(n)), color(c) {}

    // The named colour; clear (0, 0, 0, 0) when the material has no colour of that name.
    Color GetColor(const std::string& colorName) const;
    void SetColor(const std::string& colorName, Color c);
    bool HasColor(const std::string& colorName) const;

    bool operator==(const Material&) const = default;
};

template <>
struct Codec<Material> {
    static std::string Name() { return "material {name, color, colors} or name"; }
    static void Load(Material& v, const Json& j, LoadContext& ctx);
    static Json Dump(const Material& v);
};

}  // namespace hs
