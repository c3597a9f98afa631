// The test programs' main: every product type is registered, the examples included, as in
// heelsquad_examples; test-only components have registered themselves already.
#include <gtest/gtest.h>

#include "app/register_app.h"
#include "cli/register_cli.h"
#include "examples/register_examples.h"

int main(int argc, char** argv) {
    // Autopilots are asked in registration order: the examples' and the title screen's before
    // the games'.
    hs::RegisterExampleTypes();
    hs::RegisterRunnerTypes();
    hs::RegisterGameTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
