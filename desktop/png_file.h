#pragma once
// Screenshots as PNG files, written whole or not at all: the image goes to a temporary file
// beside the target, which is renamed over it once complete.
#include <string>
#include <vector>

namespace hs::desktop {

// `rgba`: width x height pixels, rows from the top. False with a reason in *error.
bool WritePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgba, std::string* error);

}  // namespace hs::desktop
