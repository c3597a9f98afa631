#pragma once
// Running the built `heelsquad` program as a process of its own, for what only a real process
// shows: its standard output closed or on a full disk, a pipe whose reader leaves, many runs
// saving one file at once, a kill -9 in the middle of a save.
#include <sys/types.h>

#include <string>
#include <vector>

namespace cli_test {

// Where the child's standard output goes.
struct ChildStdout {
    enum class Kind { Capture, Closed, File, Descriptor };
    Kind kind = Kind::Capture;
    std::string path;  // Kind::File ("/dev/full")
    int fd = -1;       // Kind::Descriptor (the write end of a pipe)

    static ChildStdout Closed() { return {Kind::Closed, {}, -1}; }
    static ChildStdout ToFile(std::string path) { return {Kind::File, std::move(path), -1}; }
    static ChildStdout ToDescriptor(int fd) { return {Kind::Descriptor, {}, fd}; }
};

class Child {
  public:
    // Starts `heelsquad ARGS...`; stdin is /dev/null, stderr is captured.
    explicit Child(const std::vector<std::string>& args, ChildStdout out = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // Waits for the end: the exit status, or 128 + the signal that ended it.
    int Wait();
    const std::string& out() const { return out_; }  // after Wait, when captured
    const std::string& err() const { return err_; }  // after Wait

  private:
    pid_t pid_ = -1;
    int code_ = -1;
    std::string outPath_, errPath_, out_, err_;
};

// Runs it to the end.
struct ChildResult {
    int code = -1;
    std::string out, err;
};
ChildResult RunChild(const std::vector<std::string>& args, ChildStdout out = {});

}  // namespace cli_test
