/*
 * Encodes pixels to PNG in memory, then writes the bytes to a temporary file and renames it over
 * the target. Any failure before the rename leaves an existing target as it was.
 */
#include "desktop/png_file.h"

#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hs::desktop {

namespace {

// The encoder may deliver its output in several pieces, so each is added at the end.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool WritePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgba, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    // The product is taken in size_t because a large width times height times 4 can overflow an
    // int.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return fail("no image to write");
    std::vector<unsigned char> png;
    if (!stbi_write_png_to_func(Append, &png, width, height, 4, rgba.data(), width * 4) ||
        png.empty())
        return fail("cannot encode the image");

    // The process id keeps two running programs from writing the same temporary file.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return fail(std::string("cannot write: ") + std::strerror(errno));
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // The call stands before "&& ok" so that it runs even after a failed write; the same holds for
    // fclose.
    ok = std::fflush(f) == 0 && ok;
    // fclose may change errno, so the value is kept first.
    const int savedErrno = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        // If ok is still true, the rename failed and errno is its own. The text is built before
        // remove can overwrite it.
        const std::string why = std::strerror(ok ? errno : savedErrno);
        std::remove(temporary.c_str());
        return fail("cannot write: " + why);
    }
    return true;
}

}  // namespace hs::desktop
