#include "cli/commands.h"

#include <cstdio>

namespace hs::cli {
int Main(int, char**) {
    std::puts("heelsquad: not yet");
    return 0;
}
}  // namespace hs::cli
