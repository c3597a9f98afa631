#pragma once
// Reading a scene-file document: the JSON text with syntax errors placed by line and
// column, and duplicate keys (which JSON parsers silently merge) reported by path.
#include <string>

#include "engine/core/codec.h"

namespace hs {

// Parses the file at `path`. Throws FileSceneError starting with `label` (the file name
// shown to the user) when the file cannot be read or is not valid JSON.
Json ReadJsonFile(const std::string& path, const std::string& label);

// The same for text already in memory.
Json ParseJsonText(const std::string& text, const std::string& label);

}  // namespace hs
