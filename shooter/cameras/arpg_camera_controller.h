#pragma once
// The orbit camera: follows its target from behind and above at an adjustable distance, pitch
// and height. Gameplay steers it by writing `startingDistance`, `camXAngle` and `targetHeight`;
// the player can zoom with the scroll wheel and turn it while "Fire3" is held. It can also fade
// the one object that stands between it and its target.
#include <vector>

#include "engine/engine.h"

namespace hs {

class ARPGCameraController : public Component {
  public:
    // The first orbit camera to start (or the next one once it is destroyed).
    static inline Ref<ARPGCameraController> instance;

    Ref<GameObject> target;
    float startingDistance = 10;  // from the view point to the camera
    float maxDistance = 20;       // scroll zoom bounds
    float minDistance = 3;
    float zoomSpeed = 20;         // units per second of scroll zoom
    float targetHeight = 1;       // view point above the target's position
    float camRotationSpeed = 70;  // degrees per second of manual rotation
    float camXAngle = 45;         // pitch, looking down
    bool fadeObjects = false;
    std::vector<int> layersToTransparent;
    float alpha = 0.3f;      // colour alpha of a faded object
    int LayersToIgnore = 0;  // the fade ray hits only these layers (used as given)

    void Start() override;
    void LateUpdate() override;

  private:
    void Zoom(float dt);
    void RotateByHand(float dt);
    void Place();
    void FadeBlockingObject();
    void Restore();  // gives the faded object its colour back, with full alpha
    // Fades `go` when it has a renderer and remembers it; false when it has none.
    bool Fade(GameObject& go);
    bool IsTransparentLayer(int layer) const;

    float y = 0;                       // yaw, degrees
    Transform* myTransform = nullptr;  // own transform: lives exactly as long as this component
    Ref<GameObject> prevHit;
    Color prevColor{1, 1, 1, 1};
    float minCameraAngle = 0;
    float maxCameraAngle = 90;
};

}  // namespace hs
