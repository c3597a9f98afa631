#include "engine/core/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/input_file.h"

namespace hs {

namespace {

namespace fs = std::filesystem;

// The temporary files of one target start with this after its name: a writer killed before
// its rename leaves one behind, removed by the next writer (which holds the lock, so no live
// writer can own one).
constexpr const char* kTemporaryMark = ".tmp-";

std::string Reason(int error) {
    return std::strerror(error);
}

[[noreturn]] void Fail(const std::string& reason, bool readOnly = false) {
    throw AtomicFileError(reason, readOnly);
}

std::string FolderOf(const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// Owns a descriptor; closes it on every way out.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Removes the temporary file unless it was renamed into place.
struct TemporaryFile {
    std::string path;
    bool renamed = false;
    ~TemporaryFile() {
        if (!path.empty() && !renamed) ::unlink(path.c_str());
    }
};

// Nobody is meant to write it: no write bit at all (which even the superuser respects here),
// or the system says no.
bool WriteProtected(const std::string& path, const struct stat& st) {
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// Takes the lock of `target` (FILE.lock beside it), waiting for any other writer.
void Lock(const std::string& target, Descriptor& lock) {
    const std::string lockPath = target + ".lock";
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    do {
        lock.fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | flags, 0666);
    } while (lock.fd < 0 && errno == EINTR);
    // A lock file someone made read-only still locks.
    if (lock.fd < 0 && errno == EACCES) lock.fd = ::open(lockPath.c_str(), O_RDONLY | flags);
    if (lock.fd < 0) Fail("cannot open the lock file " + lockPath + ": " + Reason(errno));
    struct stat st {};
    if (::fstat(lock.fd, &st) != 0 || !S_ISREG(st.st_mode))
        Fail("the lock file " + lockPath + " is not a regular file");
    int locked;
    do {
        locked = ::flock(lock.fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) Fail("cannot lock " + lockPath + ": " + Reason(errno));
}

// Removes temporary files that killed writers left beside `target`.
void RemoveLeftovers(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::string prefix = fs::path(target).filename().string() + kTemporaryMark;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = (fs::path(folder) / name).string();
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

// A new file beside `target` that no other writer can have chosen.
void CreateTemporary(const std::string& target, TemporaryFile& temporary, Descriptor& file) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path =
            target + kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // 0666 less the umask, as any new file gets.
        file.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (file.fd >= 0) {
            temporary.path = std::move(path);
            return;
        }
        if (errno != EEXIST && errno != EINTR)
            Fail("cannot create a temporary file beside it: " + Reason(errno));
    }
    Fail("cannot create a temporary file beside it: every name tried is taken");
}

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("cannot write: " + Reason(errno));
        done += static_cast<size_t>(n);
    }
}

// Makes the rename itself survive a power cut.
void SyncFolder(const std::string& folder) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) return;  // the rename is done; only its durability is not confirmed
    if (::fsync(dir.fd) != 0 && errno == EIO)
        Fail("cannot sync the folder " + folder + ": " + Reason(errno));
}

}  // namespace

std::string FollowLinks(const std::string& path) {
    fs::path current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current.string();
        std::error_code ec;
        fs::path target = fs::read_symlink(current, ec);
        if (ec) return current.string();
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current.string();  // a loop of links: the open fails and says so
}

std::string AtomicUpdateProblem(const std::string& path, bool* readOnly) {
    if (readOnly) *readOnly = false;
    const std::string target = FollowLinks(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "it is a folder";
        if (!S_ISREG(st.st_mode)) return "it is not a regular file";
        if (WriteProtected(target, st)) {
            if (readOnly) *readOnly = true;
            return "the file is write-protected";
        }
    }
    const std::string folder = FolderOf(target);
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        (WriteProtected(folder, st) || ::access(folder.c_str(), X_OK) != 0)) {
        if (readOnly) *readOnly = true;
        return "the folder " + folder + " is write-protected";
    }
    return {};
}

void UpdateFileAtomically(
    const std::string& path,
    const std::function<std::optional<std::string>(const std::optional<std::string>& current)>&
        update,
    const AtomicUpdateOptions& options) {
    const std::string target = FollowLinks(path);
    const std::string folder = FolderOf(target);
    if (options.createFolders) {
        std::error_code ec;
        fs::create_directories(folder, ec);  // a failure shows when the lock file is made
    }
    bool readOnly = false;
    if (std::string problem = AtomicUpdateProblem(target, &readOnly); !problem.empty())
        Fail(problem, readOnly);

    Descriptor lock;
    Lock(target, lock);
    RemoveLeftovers(target);

    std::optional<std::string> current;
    try {
        current = ReadInputFile(target);
    } catch (const InputFileError& e) {
        if (!e.missing()) Fail(std::string("cannot read it: ") + e.what());
    }
    std::optional<std::string> next = update(current);
    if (!next) return;

    TemporaryFile temporary;
    Descriptor file;
    CreateTemporary(target, temporary, file);
    struct stat old {};
    if (current && ::stat(target.c_str(), &old) == 0) {
        // The new file takes the old one's place: same permissions, same owner where allowed.
        if (::fchmod(file.fd, old.st_mode & 07777) != 0)
            Fail("cannot keep the file's permissions: " + Reason(errno));
        if (::fchown(file.fd, old.st_uid, old.st_gid) != 0) {
            // Only the superuser may give a file away; the writer owns the new one.
        }
    }
    WriteAll(file.fd, *next);
    if (::fsync(file.fd) != 0) Fail("cannot flush it to disk: " + Reason(errno));
    const int closed = ::close(file.fd);
    file.fd = -1;
    if (closed != 0) Fail("cannot write: " + Reason(errno));
    if (options.beforeRename) options.beforeRename();
    if (::rename(temporary.path.c_str(), target.c_str()) != 0)
        Fail("cannot move the new file into place: " + Reason(errno));
    temporary.renamed = true;
    SyncFolder(folder);
}

}  // namespace hs
