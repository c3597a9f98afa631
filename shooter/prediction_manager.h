#pragma once
// Predicts the flight of a body before it is launched: invisible copies of the level's
// obstacles live in a physics scene of their own ("Prediction"), a copy of the body is
// pushed there and stepped maxIterations times in one go, and the visited positions become
// the points of the line renderer on this object. Because of it the main scene's physics is
// stepped by hand, in this component's fixed step.
#include <vector>

#include "engine/engine.h"
#include "shooter/singleton.h"

namespace hs {

class LineRenderer;
class PhysicsScene;
class Rigidbody;

class PredictionManager : public Singleton<PredictionManager> {
  public:
    Ref<GameObject> obstacles;  // its direct children are the obstacles to copy
    int maxIterations = 0;      // fixed steps per prediction, and points of the line

    void Start() override;
    void FixedUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Copies every direct child of `obstacles` that has a collider into the prediction
    // scene, without its renderer. A second call makes a second set.
    void copyAllObstacles();
    // Launches a copy of `subject` from `currentPosition` with the impulse `force` in the
    // prediction scene and draws its next maxIterations positions. A second call in the same
    // frame pushes the same copy again, on top of the speed it already has.
    void predict(GameObject* subject, Vector3 currentPosition, Vector3 force);

  private:
    void killAllObstacles();
    // The physics of scene `sceneId` while that scene exists, else nullptr.
    PhysicsScene* LivePhysics(int sceneId) const;
    void TakeOverStepping();
    void HandBackStepping();

    SceneInfo currentScene;
    SceneInfo predictionScene;
    // Physics scenes are named by the scene they belong to; they live as long as it does.
    int currentPhysicsScene = 0;
    int predictionPhysicsScene = 0;
    std::vector<Ref<GameObject>> dummyObstacles;
    Ref<LineRenderer> lineRenderer;
    Ref<GameObject> dummy;
    // Its rigid body, held from the copy on: a copy already marked for removal (a second
    // prediction in the same frame) no longer answers GetComponent.
    Ref<Rigidbody> dummyBody;

    // This component switched the engine's automatic stepping off and steps by hand; the
    // engine gets it back whenever the component stops (disabled, deactivated, destroyed,
    // or kept alive into a scene whose physics it does not own).
    bool steppingByHand_ = false;
    bool wasAutomatic_ = true;
};

}  // namespace hs
