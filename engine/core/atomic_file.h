#pragma once
// Replacing a small file whole (the stored preferences), safely against crashes and against
// other processes saving the same file at the same time.
//
// An update holds an advisory lock on a lock file beside the target (FILE.lock, kept for
// good: removing it would let two writers lock two different files), reads the current
// content, lets the caller merge its changes into it, writes the result to a temporary file
// of its own name, flushes it to disk, renames it over the target and syncs the folder. A
// kill at any moment leaves the old or the new file whole, and a writer that waited for the
// lock builds on what the one before it saved. Readers need no lock: they see one whole file
// or the other.
//
// A symbolic link is followed: the file it points to is replaced and the link stays. The
// file keeps its permission bits (a new one gets 0666 less the umask).
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace hs {

// Why a file could not be replaced; `what()` is the reason alone, without the file's name.
class AtomicFileError : public std::runtime_error {
  public:
    AtomicFileError(const std::string& reason, bool readOnly)
        : std::runtime_error(reason), readOnly_(readOnly) {}
    // The file or its folder is write-protected: nothing was tried.
    bool readOnly() const { return readOnly_; }

  private:
    bool readOnly_;
};

struct AtomicUpdateOptions {
    // Makes the missing folders above the file.
    bool createFolders = true;
    // Test hook: runs once the new content is on disk, before it is renamed into place.
    std::function<void()> beforeRename;
};

// The content now at `path` (nullopt: no file) is handed to `update`, which returns the
// content to store, or nullopt to leave the file as it is. Throws AtomicFileError when the
// file cannot be read or replaced; whatever `update` throws is passed on, the file untouched.
void UpdateFileAtomically(
    const std::string& path,
    const std::function<std::optional<std::string>(const std::optional<std::string>& current)>&
        update,
    const AtomicUpdateOptions& options = {});

// Empty when `path` can be replaced by UpdateFileAtomically, else why not (a write-protected
// file or folder, something other than a regular file there). `*readOnly` tells whether it is
// write-protected.
std::string AtomicUpdateProblem(const std::string& path, bool* readOnly = nullptr);

// The file a path finally names once its symbolic links are followed (the path itself when
// it is not a link; the link's target when that does not exist yet).
std::string FollowLinks(const std::string& path);

}  // namespace hs
