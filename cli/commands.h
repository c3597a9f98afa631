#pragma once
// The `heelsquad` command line: sim, play, check, prefs.
#include <ostream>
#include <string>
#include <vector>

namespace hs::cli {

int Main(int argc, char** argv);

// The same with the arguments (without the program name) and output streams given, so tests
// can run commands in-process. Exit status: 0 fine, 1 failed (a key not found, a file that
// could not be saved, a run that broke off), 2 bad input.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace hs::cli
