#pragma once
// The enemy soldier's feeler: a trigger volume on a child of the soldier. A combatant that
// walks in is chased unless the soldier is busy attacking; a free soldier is chased always.
#include "engine/engine.h"

namespace hs {

class Enemy;

class DetectionZone : public Component {
  public:
    Ref<Enemy> mainController;  // the soldier above the zone, found on start

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace hs
