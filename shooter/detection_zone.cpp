/*
 * Hands combatants and free soldiers that enter the trigger over to the parent Enemy, whose Chase
 * runs the pursuit.
 */
#include "shooter/detection_zone.h"

#include "engine/physics/collider.h"
#include "shooter/enemy.h"

namespace hs {

HS_COMPONENT(DetectionZone) {
    t.field("mainController", &DetectionZone::mainController);
}

void DetectionZone::Start() {
    mainController = GetComponentInParent<Enemy>();
}

void DetectionZone::OnTriggerEnter(Collider& other) {
    Enemy* enemy = mainController.get();
    if (!enemy) return;
    GameObject& go = other.gameObject();
    if ((go.CompareTag("NPC") || go.CompareTag("Player")) && &go != &gameObject()) {
        if (enemy->isInAttackMode()) return;  // busy: keep the current target
    } else if (!go.CompareTag("Allie")) {
        return;
    }
    // A free soldier gets here even in mid-attack, and Chase then replaces the current
    // AttackTarget.
    if (!enemy->isDead()) enemy->Chase(&other.transform());
}

}  // namespace hs
