/*
 * Makes the title screen component known to reflection, then adds its autopilot.
 */
#include "cli/register_cli.h"

#include "engine/core/reflection.h"

namespace hs {

void RegisterTitleAutopilot();  // title_screen.cpp

void RegisterRunnerTypes() {
    HS_REGISTER_COMPONENT(TitleScreen);
    RegisterTitleAutopilot();
}

}  // namespace hs
