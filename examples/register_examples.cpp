/*
 * Registers four component types, then the playground autopilot, whose function is declared here
 * by hand because no header is included for it.
 */
#include "examples/register_examples.h"

#include "engine/core/reflection.h"

namespace hs {

void RegisterPlaygroundAutopilot();  // playground_autopilot.cpp

void RegisterExampleTypes() {
    HS_REGISTER_COMPONENT(ExampleLogger);
    HS_REGISTER_COMPONENT(ExampleMover);
    HS_REGISTER_COMPONENT(ExampleAgentWalker);
    HS_REGISTER_COMPONENT(ExampleTriggerLogger);

    RegisterPlaygroundAutopilot();
}

}  // namespace hs
