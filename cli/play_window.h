#pragma once
// The desktop window for `heelsquad play`: the window code's side of the runner, linked only
// into the program that opens windows (and the window tests), which install it at start.

namespace hs::cli {

// Makes `play` open the desktop window.
void InstallPlayWindow();

}  // namespace hs::cli
