/*
 * Looks up and stores a material's colours by name and converts materials to and from JSON. The
 * main colour lives in its own field, and the accessors send its name there before they look at
 * the map.
 */
#include "engine/render/material.h"

namespace hs {

Color Material::GetColor(const std::string& colorName) const {
    if (colorName == kMainColor) return color;
    auto it = colors.find(colorName);
    return it == colors.end() ? Colors::clear : it->second;
}

void Material::SetColor(const std::string& colorName, Color c) {
    if (colorName == kMainColor)
        color = c;
    else
        colors[colorName] = c;
}

bool Material::HasColor(const std::string& colorName) const {
    return colorName == kMainColor || colors.count(colorName) > 0;
}

void Codec<Material>::Load(Material& v, const Json& j, LoadContext& ctx) {
    // Starts from defaults, so fields missing from the JSON do not keep values from an earlier
    // load.
    v = Material();
    if (j.is_string()) {
        v.name = j.get<std::string>();
        return;
    }
    if (!j.is_object()) ctx.Fail("expected " + Name() + ", got " + DescribeJson(j));
    // The pointer tracks the JSON path for error messages. Each key is appended to this saved
    // base, and the base is restored at the end for the caller.
    const std::string base = ctx.pointer;
    for (auto& [key, value] : j.items()) {
        ctx.pointer = base + "/" + key;
        if (key == "name") {
            Codec<std::string>::Load(v.name, value, ctx);
        } else if (key == "color") {
            Codec<Color>::Load(v.color, value, ctx);
        } else if (key == "colors") {
            if (!value.is_object())
                ctx.Fail("expected named colours {\"_EmissionColor\": [r, g, b, a]}, got " +
                         DescribeJson(value));
            for (auto& [colorName, c] : value.items()) {
                ctx.pointer = base + "/colors/" + colorName;
                Color loaded;
                Codec<Color>::Load(loaded, c, ctx);
                // Goes through SetColor so that a "_Color" entry sets the main colour instead of
                // adding a map entry the accessors would ignore.
                v.SetColor(colorName, loaded);
            }
        } else {
            ctx.Fail("unknown material field \"" + key + "\" (fields: name, color, colors)");
        }
    }
    ctx.pointer = base;
}

Json Codec<Material>::Dump(const Material& v) {
    Json o = Json::object();
    o["name"] = v.name;
    o["color"] = Codec<Color>::Dump(v.color);
    // The key is left out when there are no named colours, which Load reads back as an empty map.
    if (!v.colors.empty()) {
        Json named = Json::object();
        for (auto& [n, c] : v.colors) named[n] = Codec<Color>::Dump(c);
        o["colors"] = std::move(named);
    }
    return o;
}

}  // namespace hs
