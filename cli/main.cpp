#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <iostream>

#include "app/register_app.h"
#include "cli/commands.h"
#include "cli/play_window.h"
#include "cli/register_cli.h"
#include "engine/core/checked_output.h"
#ifdef HS_WITH_EXAMPLES
#include "examples/register_examples.h"
#endif

namespace {

// A program started with standard output closed (`heelsquad sim --trace - >&-`) would hand
// descriptor 1 to the next file it opens, and the trace would land in the preferences file.
// Each closed standard descriptor gets /dev/null instead, opened so that writing standard
// output fails ("Bad file descriptor") and is reported like any other failed output.
void OccupyClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away (`heelsquad sim --trace - | head`) shows as a failed write the
    // run can end on cleanly, saving what the game stored, instead of killing the program.
    std::signal(SIGPIPE, SIG_IGN);
    OccupyClosedStandardDescriptors();

    // Autopilots are asked in registration order: the examples' and the title screen's before
    // the games'.
#ifdef HS_WITH_EXAMPLES
    hs::RegisterExampleTypes();
#endif
    hs::RegisterRunnerTypes();
    hs::RegisterGameTypes();
    hs::cli::InstallPlayWindow();

    hs::CheckedOutput out("standard output", STDOUT_FILENO);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    int code = hs::cli::Run(args, out, std::cerr);
    out.Flush();
    // A command that reported nothing else still says that its output was lost; a run that
    // failed has said why already.
    if (code == 0 && !out.ok() && !out.readerGone()) {
        std::cerr << "heelsquad: " << out.problem() << '\n';
        code = 1;
    }
    return code;
}
