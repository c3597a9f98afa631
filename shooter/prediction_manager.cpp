/*
 * Draws the path a launched object would take by simulating a copy of it in a separate physics
 * scene. Start creates that scene and turns off automatic physics, after which FixedUpdate steps
 * the main scene by hand. Obstacles have to be copied over with copyAllObstacles before predict
 * can collide with them. LivePhysics guards each use of a scene, and the stepping is handed back
 * when the component is disabled or its main scene is gone.
 */
#include "shooter/prediction_manager.h"

#include <algorithm>

#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "engine/scene/clone.h"

namespace hs {

HS_COMPONENT(PredictionManager) {
    t.field("keepAlive", &Singleton<PredictionManager>::keepAlive);
    t.field("obstacles", &PredictionManager::obstacles);
    t.field("maxIterations", &PredictionManager::maxIterations);
    t.op("copyAllObstacles", &PredictionManager::copyAllObstacles);
}

void PredictionManager::Start() {
    TakeOverStepping();
    currentScene = world().GetActiveScene();
    // The scene's id also serves as the key of its physics scene, which is how LivePhysics checks
    // one and fetches the other.
    currentPhysicsScene = currentScene.id;
    predictionScene = world().CreateScene("Prediction");
    predictionPhysicsScene = predictionScene.id;
    hs::PhysicsOf(world()).GetPhysicsScene(predictionPhysicsScene);  // its own world, made now
    lineRenderer = GetComponent<LineRenderer>();
}

void PredictionManager::FixedUpdate() {
    PhysicsScene* main = LivePhysics(currentPhysicsScene);
    if (!main) {
        // Kept alive into another scene: its physics is not ours to step.
        HandBackStepping();
        return;
    }
    if (steppingByHand_) main->Simulate(time().fixedDeltaTime);
}

void PredictionManager::OnEnable() {
    // On an enable before the start the scene ids are not set yet; Start takes over the stepping
    // itself.
    if (hasStarted() && LivePhysics(currentPhysicsScene)) TakeOverStepping();
}

void PredictionManager::OnDisable() {
    // Whatever stops this component must not leave the main scene's physics frozen.
    HandBackStepping();
}

void PredictionManager::OnDestroy() {
    killAllObstacles();
}

void PredictionManager::copyAllObstacles() {
    // Before the start (or after the scene went) the copies would land in the main scene.
    if (!obstacles || !LivePhysics(predictionPhysicsScene)) return;
    const std::vector<Transform*> children = obstacles->transform().children();
    for (Transform* child : children) {
        GameObject& original = child->gameObject();
        // Only direct children that carry a collider themselves are copied; the others could not
        // deflect the path.
        if (!original.GetComponent<Collider>()) continue;
        GameObject* copy =
            InstantiateCopyOf(world(), original, child->position(), child->rotation());
        if (!copy) continue;
        // The copy is there for collisions only and would otherwise be drawn over the original.
        if (auto* r = copy->GetComponent<Renderer>()) r->SetEnabled(false);
        world().MoveGameObjectToScene(copy, predictionScene);
        // Copies add up over repeated calls; killAllObstacles clears the earlier set.
        dummyObstacles.push_back(copy);
    }
}

void PredictionManager::predict(GameObject* subject, Vector3 currentPosition, Vector3 force) {
    PhysicsScene* main = LivePhysics(currentPhysicsScene);
    PhysicsScene* prediction = LivePhysics(predictionPhysicsScene);
    if (!main || !prediction) return;
    if (!dummy) {
        if (!subject) return;
        const Transform& at = subject->transform();
        GameObject* copy = InstantiateCopyOf(world(), *subject, at.position(), at.rotation());
        if (!copy) return;
        world().MoveGameObjectToScene(copy, predictionScene);
        dummy = copy;
        dummyBody = copy->GetComponent<Rigidbody>();
    }
    dummy->transform().SetPosition(currentPosition);
    if (dummyBody)
        dummyBody->AddForce(force, ForceMode::Impulse);
    else
        world().log().Error("PredictionManager: \"" + dummy->name +
                            "\" has no Rigidbody to launch; its path stays where it starts");

    // A negative setting counts as zero: the old line is cleared and nothing is simulated. With a
    // fixed step of 0.02 seconds, 50 iterations show one second of flight.
    const int steps = std::max(maxIterations, 0);
    if (lineRenderer) {
        // Going through zero drops the points of the previous path before the new ones are filled
        // in.
        lineRenderer->SetPositionCount(0);
        lineRenderer->SetPositionCount(steps);
    }
    for (int i = 0; i < steps; ++i) {
        // Steps the prediction scene alone, so the whole path is computed within this call while
        // the main scene stands still. Each point is read after its step, so the line begins one
        // step past the launch position.
        prediction->Simulate(time().fixedDeltaTime);
        if (lineRenderer && dummy) lineRenderer->SetPosition(i, dummy->transform().position());
    }
    if (dummy) world().Destroy(dummy.get());
}

void PredictionManager::killAllObstacles() {
    for (Ref<GameObject>& d : dummyObstacles)
        if (d) world().Destroy(d.get());
    dummyObstacles.clear();
}

PhysicsScene* PredictionManager::LivePhysics(int sceneId) const {
    // Tested first because asking for a physics scene can create it, which must not happen for a
    // scene that has gone.
    if (sceneId == 0 || !world().GetSceneById(sceneId).IsValid()) return nullptr;
    return &hs::PhysicsOf(world()).GetPhysicsScene(sceneId);
}

void PredictionManager::TakeOverStepping() {
    // A second takeover would read the automatic setting after it was switched off, and handing
    // back would then leave physics stopped.
    if (steppingByHand_) return;
    wasAutomatic_ = Physics::autoSimulation(world());
    Physics::SetAutoSimulation(world(), false);
    steppingByHand_ = true;
}

void PredictionManager::HandBackStepping() {
    if (!steppingByHand_) return;
    steppingByHand_ = false;
    // Automatic stepping returns only if it was on before the takeover, so a world stepped by hand
    // from the outset stays that way.
    if (wasAutomatic_) Physics::SetAutoSimulation(world(), true);
}

}  // namespace hs
