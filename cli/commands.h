#pragma once
// The `heelsquad` command line: sim, check, prefs (and later play).
namespace hs::cli {
int Main(int argc, char** argv);
}
