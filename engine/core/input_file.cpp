#include "engine/core/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace hs {

namespace {

std::function<void(const std::string&)>& OpenHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

std::string SizeText(size_t bytes) {
    constexpr size_t kMiB = size_t{1} << 20;
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Refuses anything but a regular file of at most `maxBytes`. Throws InputFileError.
void CheckKind(const struct stat& st, size_t maxBytes) {
    if (S_ISDIR(st.st_mode)) throw InputFileError("it is a folder", false);
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        throw InputFileError("it is a device, not a regular file", false);
    if (S_ISFIFO(st.st_mode))
        throw InputFileError("it is a pipe (FIFO), not a regular file", false);
    if (S_ISSOCK(st.st_mode)) throw InputFileError("it is a socket, not a regular file", false);
    if (!S_ISREG(st.st_mode)) throw InputFileError("it is not a regular file", false);
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        throw InputFileError("it is larger than " + SizeText(maxBytes), false);
}

// Opens `path` for reading and checks what it is. A device is refused before it is opened;
// the open never blocks (a FIFO put there meanwhile would wait for a writer) and what was
// opened is checked again, so a file swapped in between is caught too. Throws InputFileError.
void OpenRegular(const std::string& path, size_t maxBytes, Descriptor& file, struct stat& st) {
    if (OpenHook()) OpenHook()(path);
    if (::stat(path.c_str(), &st) == 0) CheckKind(st, maxBytes);
    do {
        file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0) {
        const int error = errno;
        // A path through a file ("file/prefs.json") names nothing, like a missing one.
        throw InputFileError(std::strerror(error), error == ENOENT || error == ENOTDIR);
    }
    if (::fstat(file.fd, &st) != 0) throw InputFileError(std::strerror(errno), false);
    CheckKind(st, maxBytes);
}

}  // namespace

std::string ReadInputFile(const std::string& path, size_t maxBytes) {
    Descriptor file;
    struct stat st {};
    OpenRegular(path, maxBytes, file, st);
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw InputFileError(std::strerror(errno), false);
        if (n == 0) break;
        // The file may have grown since it was measured.
        if (text.size() + static_cast<size_t>(n) > maxBytes)
            throw InputFileError("it is larger than " + SizeText(maxBytes), false);
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

std::string InputFileProblem(const std::string& path, bool* missing, size_t maxBytes) {
    if (missing) *missing = false;
    try {
        Descriptor file;
        struct stat st {};
        OpenRegular(path, maxBytes, file, st);
        return {};
    } catch (const InputFileError& e) {
        if (missing) *missing = e.missing();
        return e.what();
    }
}

void SetInputFileOpenHook(std::function<void(const std::string& path)> hook) {
    OpenHook() = std::move(hook);
}

}  // namespace hs
