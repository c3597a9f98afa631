/*
 * Caches the blast target found in Start, then passes entering and staying contacts alike to its
 * TransferTriggerEvent; with none found, contacts are dropped.
 */
#include "shooter/trigger_middle_man.h"

namespace hs {

HS_COMPONENT(TriggerMiddleMan) {
    t.field("ParentObj", &TriggerMiddleMan::ParentObj);
}

void TriggerMiddleMan::Start() {
    ParentObj = GetComponentInParent<IBlastTarget>();
}

void TriggerMiddleMan::OnTriggerEnter(Collider& other) {
    if (ParentObj) ParentObj->TransferTriggerEvent(other);
}

void TriggerMiddleMan::OnTriggerStay(Collider& other) {
    if (ParentObj) ParentObj->TransferTriggerEvent(other);
}

}  // namespace hs
