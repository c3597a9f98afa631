#pragma once
// Reading a scene-file document: a bounded regular file parsed in one linear pass, with syntax
// errors placed by line and column, and duplicate keys (which JSON parsers silently merge),
// nesting past the limit and numbers too large to hold named by their JSON path.
#include <string>
#include <string_view>

#include "engine/core/codec.h"

namespace hs {

// Parses the file at `path`. Throws FileSceneError starting with `label` (the file name
// shown to the user) when the file cannot be read or is not valid JSON.
Json ReadJsonFile(const std::string& path, const std::string& label);

// The same for text already in memory.
Json ParseJsonText(std::string_view text, const std::string& label);

}  // namespace hs
