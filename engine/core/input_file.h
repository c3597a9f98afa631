#pragma once
// Reading the files the program is given (scenes, templates, build lists, input scripts,
// stored preferences). Each is a regular file of bounded size, opened once and read whole:
// a folder, a device such as /dev/zero, a FIFO or a socket is refused at once instead of
// blocking or reading forever.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

namespace hs {

// The largest file the program reads (the shipped levels are a few hundred KB).
inline constexpr size_t kMaxInputFileBytes = size_t{16} << 20;

// Why a file could not be read. `what()` is the reason alone ("it is a folder"); the
// caller puts the file's name in front of it.
class InputFileError : public std::runtime_error {
  public:
    InputFileError(const std::string& reason, bool missing)
        : std::runtime_error(reason), missing_(missing) {}
    // Nothing exists at the path (rather than something that cannot be read).
    bool missing() const { return missing_; }

  private:
    bool missing_;
};

// The whole content of the regular file at `path`. Throws InputFileError.
std::string ReadInputFile(const std::string& path, size_t maxBytes = kMaxInputFileBytes);

// The same checks without reading, for options checked before a run: empty when `path`
// is a regular file that can be opened and is not too large, else the reason. `*missing`
// tells whether nothing exists there.
std::string InputFileProblem(const std::string& path, bool* missing = nullptr,
                             size_t maxBytes = kMaxInputFileBytes);

// For the tests that prove every file is opened once: `hook` is called with the path each time
// a file is opened above (to be read or only checked); an empty hook stops it.
void SetInputFileOpenHook(std::function<void(const std::string& path)> hook);

}  // namespace hs
