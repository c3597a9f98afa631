#pragma once
// The `heelsquad` command line: sim, play, check, prefs.
#include <ostream>
#include <string>
#include <vector>

namespace hs::cli {

// Runs one command line (the arguments without the program name) with the output streams
// given; tests run commands in-process through it. Exit status: 0 fine, 1 failed (a key not found,
// a file that could not be saved, a run that broke off), 2 bad input.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace hs::cli
