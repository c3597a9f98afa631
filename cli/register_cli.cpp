#include "cli/register_cli.h"

#include "engine/core/reflection.h"

namespace hs {

void RegisterTitleAutopilot();  // title_screen.cpp

void RegisterRunnerTypes() {
    static const bool registered = [] {
        HS_REGISTER_COMPONENT(TitleScreen);
        RegisterTitleAutopilot();
        return true;
    }();
    (void)registered;
}

}  // namespace hs
