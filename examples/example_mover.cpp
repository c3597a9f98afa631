/*
 * Start launches one endless coroutine that moves the object a step per frame between two local
 * points.
 */
#include "examples/example_mover.h"

namespace hs {

HS_COMPONENT(ExampleMover) {
    t.field("speed", &ExampleMover::speed);
    t.field("distance", &ExampleMover::distance);
}

void ExampleMover::Start() {
    patrol_ = StartRoutine(Patrol());
}

Routine ExampleMover::Patrol() {
    const Vector3 home = transform().localPosition();
    const Vector3 away = home + Vector3(distance, 0, 0);
    Vector3 target = away;
    while (true) {
        while (transform().localPosition() != target) {
            co_await NextFrame();
            transform().SetLocalPosition(
                Vec::MoveTowards(transform().localPosition(), target, speed * time().deltaTime));
        }
        // With distance 0 both ends coincide and the inner loop never suspends; this wait then
        // keeps the outer loop from spinning.
        co_await Wait(kRest);
        target = target == away ? home : away;
    }
}

}  // namespace hs
