#pragma once
// Where the program writes what it was asked for: the trace, the analytics events, the
// end-of-run dump, standard output. Every write is checked: the first failure is kept with
// its reason, later output is dropped, and whoever owns the output reports it once, by the
// name the user gave it ("--trace run.jsonl", "standard output"). A reader that went away
// (a closed pipe, as when the output is piped into `head`) is told apart from a failure: the
// run may end cleanly then.
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace hs {

namespace detail {
// Collects the output and hands it to the descriptor with write(2), keeping the first error.
class CheckedBuffer : public std::streambuf {
  public:
    CheckedBuffer(int fd, bool lineBuffered);
    bool Drain();  // writes what is held; false once a write failed
    int error() const { return error_; }
    int fd() const { return fd_; }
    // Asks the pipe, without writing, whether its reader has gone (then kept as EPIPE).
    void CheckReader();
    // Closes the descriptor; a failure reported only then (NFS, a full quota) is kept too.
    void CloseDescriptor();

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override { return Drain() ? 0 : -1; }

  private:
    int fd_;
    bool lineBuffered_;
    int error_ = 0;
    std::vector<char> held_;
};
}  // namespace detail

class CheckedOutput : private detail::CheckedBuffer, public std::ostream {
  public:
    enum class Mode { Truncate, Append };

    // Writes to descriptor `fd` (standard output); `owned`: closed by Close or the destructor.
    CheckedOutput(std::string name, int fd, bool owned = false);
    ~CheckedOutput() override;
    CheckedOutput(const CheckedOutput&) = delete;
    CheckedOutput& operator=(const CheckedOutput&) = delete;

    // Opens (creating) the file at `path`. Null, with "NAME: cannot write: REASON" in *error,
    // when it cannot be opened.
    static std::unique_ptr<CheckedOutput> Open(const std::string& name, const std::string& path,
                                               Mode mode, std::string* error);

    // Writes what is held. False once any write has failed. Into a pipe, also notices a
    // reader that has gone when there was nothing to write.
    bool Flush();
    // Flushes and closes an owned descriptor; false if anything was not written.
    bool Close();

    bool ok() const { return error() == 0; }
    // It leads into a pipe or socket: someone reads it as it comes, and may stop reading.
    bool toPipe() const { return toPipe_; }
    // The reader closed the pipe: the rest of the output has nobody to read it.
    bool readerGone() const;
    // "NAME: cannot write: REASON"; empty while nothing failed.
    std::string problem() const;
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    bool owned_;
    bool toPipe_ = false;
};

// What became of the writes to `stream`, a CheckedOutput or any other stream (then only its
// state is known).
struct OutputStatus {
    bool ok = true;
    bool readerGone = false;
    std::string problem;  // "NAME: cannot write: REASON"
};
OutputStatus StatusOf(std::ostream& stream, const std::string& name);

}  // namespace hs
