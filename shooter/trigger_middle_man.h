#pragma once
// Hands the trigger contacts of a child collider to the combatant above it, as if the
// combatant's own trigger had been entered (a lasting contact counts as one more entry).
#include "engine/engine.h"
#include "shooter/blast_target.h"

namespace hs {

class TriggerMiddleMan : public Component {
  public:
    Ref<IBlastTarget> ParentObj;  // the combatant on this object or its nearest ancestor

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
};

}  // namespace hs
