/*
 * Gathers stream output in memory and passes it to a descriptor, remembering the first error for
 * good. Text put into a CheckedOutput arrives in xsputn, directly or through overflow, and waits
 * in held_ until Drain writes it out. Everything after a failure consults the same error_, so
 * Flush, Close, problem and StatusOf agree on what went wrong.
 */
#include "engine/core/checked_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "engine/core/codec.h"

namespace hs {

namespace detail {

namespace {
constexpr size_t kHeldBytes = size_t{1} << 16;
}

CheckedBuffer::CheckedBuffer(int fd, bool lineBuffered) : fd_(fd), lineBuffered_(lineBuffered) {
    held_.reserve(kHeldBytes);
}

bool CheckedBuffer::Drain() {
    // A failed output is not retried: dropping the bytes keeps held_ from growing.
    if (error_ != 0) {
        held_.clear();
        return false;
    }
    size_t done = 0;
    while (done < held_.size()) {
        const ssize_t n = fd_ < 0 ? -1 : ::write(fd_, held_.data() + done, held_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = fd_ < 0 ? EBADF : errno;
            break;
        }
        // write may take only part: with 10 bytes held and 4 taken, the next round starts at byte
        // 4.
        done += static_cast<size_t>(n);
    }
    held_.clear();
    return error_ == 0;
}

CheckedBuffer::int_type CheckedBuffer::overflow(int_type c) {
    // No put area is ever set, so single characters land here too; eof merely asks for a flush.
    if (traits_type::eq_int_type(c, traits_type::eof())) return Drain() ? 0 : traits_type::eof();
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize CheckedBuffer::xsputn(const char* s, std::streamsize n) {
    if (error_ != 0) return 0;  // the stream turns bad; nothing more is written
    held_.insert(held_.end(), s, s + n);
    // Searching the new bytes is enough, since an earlier newline has already caused a drain.
    const bool lineDone = lineBuffered_ && std::memchr(s, '\n', static_cast<size_t>(n));
    if ((held_.size() >= kHeldBytes || lineDone) && !Drain()) return 0;
    return n;
}

void CheckedBuffer::CheckReader() {
    if (error_ != 0 || fd_ < 0) return;
    // A zero timeout makes this a glance that never blocks; POLLERR on a pipe's write end means
    // its reader has closed.
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) == 1 && (p.revents & POLLERR)) error_ = EPIPE;
}

void CheckedBuffer::CloseDescriptor() {
    if (fd_ < 0) return;
    if (::close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
    fd_ = -1;
}

}  // namespace detail

// The buffer is the first base, so it exists before std::ostream receives its address.
CheckedOutput::CheckedOutput(std::string name, int fd, bool owned)
    : detail::CheckedBuffer(fd, fd >= 0 && ::isatty(fd)),
      std::ostream(static_cast<detail::CheckedBuffer*>(this)),
      name_(std::move(name)),
      owned_(owned) {
    struct stat st {};
    toPipe_ = fd >= 0 && ::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

CheckedOutput::~CheckedOutput() {
    Close();
}

std::unique_ptr<CheckedOutput> CheckedOutput::Open(const std::string& name, const std::string& path,
                                                   Mode mode, std::string* error) {
    const int flags =
        O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (mode == Mode::Append ? O_APPEND : O_TRUNC);
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (error) *error = EscapeControlChars(name + ": cannot write: " + std::strerror(errno));
        return nullptr;
    }
    return std::make_unique<CheckedOutput>(name, fd, true);
}

bool CheckedOutput::Flush() {
    if (!Drain()) return false;
    if (toPipe_) CheckReader();
    // Asked again because CheckReader may just have recorded EPIPE.
    return ok();
}

bool CheckedOutput::Close() {
    // The result can be ignored, as a failure stays in error_ and ok() returns it below.
    Drain();
    if (owned_) CloseDescriptor();
    return ok();
}

bool CheckedOutput::readerGone() const {
    return error() == EPIPE;
}

std::string CheckedOutput::problem() const {
    if (ok()) return {};
    return EscapeControlChars(name_ + ": cannot write: " + std::strerror(error()));
}

OutputStatus StatusOf(std::ostream& stream, const std::string& name) {
    OutputStatus status;
    // Nothing is flushed here, so bytes still held are not judged yet.
    if (auto* checked = dynamic_cast<CheckedOutput*>(&stream)) {
        status.ok = checked->ok();
        status.readerGone = checked->readerGone();
        status.problem = checked->problem();
    } else if (!stream.good()) {
        status.ok = false;
        status.problem = EscapeControlChars(name + ": cannot write");
    }
    return status;
}

}  // namespace hs
