/*
 * Each trigger event becomes one info line, the other collider's object named first and this one
 * second; no fields are registered.
 */
#include "examples/example_trigger_logger.h"

#include "engine/physics/collider.h"

namespace hs {

HS_COMPONENT(ExampleTriggerLogger) {}

void ExampleTriggerLogger::OnTriggerEnter(Collider& other) {
    world().log().Info(other.gameObject().name + " entered " + gameObject().name);
}

void ExampleTriggerLogger::OnTriggerExit(Collider& other) {
    world().log().Info(other.gameObject().name + " left " + gameObject().name);
}

}  // namespace hs
