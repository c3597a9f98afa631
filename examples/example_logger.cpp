/*
 * Start schedules Say through its registered name, so the string in t.op must match the one in
 * Invoke.
 */
#include "examples/example_logger.h"

namespace hs {

HS_COMPONENT(ExampleLogger) {
    t.field("message", &ExampleLogger::message);
    t.field("delay", &ExampleLogger::delay);
    t.op("Say", &ExampleLogger::Say);
}

void ExampleLogger::Start() {
    Invoke("Say", delay);
}

void ExampleLogger::Say() {
    world().log().Info(message);
}

}  // namespace hs
