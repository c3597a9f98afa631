/*
 * Starts the built program with its three standard streams redirected, then collects its exit code
 * and output. The constructor prepares the redirections and spawns; Wait blocks until the process
 * ends, and only then reads the capture files into memory. The destructor ends a child nobody
 * waited for and deletes the files, so the text has to be taken from the object before it goes.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "tests/support/cli_test_support.h"

extern char** environ;

namespace cli_test {

Child::Child(const std::vector<std::string>& args, ChildStdout out) {
    // The process id separates test programs running at once, the counter separates children
    // within one of them.
    static std::atomic<int> counter{0};
    const std::string stem =
        (std::filesystem::temp_directory_path() /
         ("heelsquad_child_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
            .string();
    errPath_ = stem + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    switch (out.kind) {
        case ChildStdout::Kind::Capture:
            outPath_ = stem + ".out";
            posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
            break;
        case ChildStdout::Kind::Closed:
            posix_spawn_file_actions_addclose(&actions, 1);
            break;
        case ChildStdout::Kind::File:
            posix_spawn_file_actions_addopen(&actions, 1, out.path.c_str(), O_WRONLY, 0);
            break;
        case ChildStdout::Kind::Descriptor:
            posix_spawn_file_actions_adddup2(&actions, out.fd, 1);
            break;
    }
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> all = {HS_BIN_DIR "/heelsquad"};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of `all`, which must stay alive and unchanged until the
    // spawn; the null ends the list.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + all[0]);
}

Child::~Child() {
    // A negative code means Wait has not finished yet. Killing first keeps the blocking Wait
    // short, and Wait also reaps the process.
    if (code_ < 0 && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        Wait();
    }
    // With an error code, remove reports failure without throwing out of the destructor.
    std::error_code ec;
    if (!outPath_.empty()) std::filesystem::remove(outPath_, ec);
    std::filesystem::remove(errPath_, ec);
}

int Child::Wait() {
    // A second call returns the stored code, as a process can be reaped only once.
    if (code_ >= 0) return code_;
    int status = 0;
    // A signal arriving in the test process can interrupt the wait, which is then simply repeated.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by SIGKILL, signal 9, gives 137; one that exits with 2 gives 2.
    code_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    if (!outPath_.empty()) out_ = ReadFile(outPath_);
    err_ = ReadFile(errPath_);
    return code_;
}

ChildResult RunChild(const std::vector<std::string>& args, ChildStdout out) {
    Child child(args, std::move(out));
    ChildResult r;
    r.code = child.Wait();
    r.out = child.out();
    r.err = child.err();
    return r;
}

}  // namespace cli_test
