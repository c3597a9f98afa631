/*
 * Chooses a side's colour by walking the materials in list order and testing each name with a
 * case-insensitive substring search.
 */
#include "shooter/blast_target.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace hs {

namespace {

bool ContainsWhiteAnyCase(const std::string& name) {
    static constexpr std::string_view kWhite = "white";
    // Only the name's characters are lowered, so kWhite must stay lower case. The cast matters
    // because tolower is undefined for negative char values.
    auto it = std::search(
        name.begin(), name.end(), kWhite.begin(), kWhite.end(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    return it != name.end();
}

}  // namespace

const Material* MainMaterialOf(const std::vector<Material>& materials) {
    for (const Material& m : materials)
        if (!ContainsWhiteAnyCase(m.name)) return &m;
    return nullptr;
}

}  // namespace hs
