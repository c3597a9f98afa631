#pragma once
// A shot in flight. It wears its shooter's team colour, vanishes when it has lived too long or
// its shooter is gone, and on contact decides between hitting the touched soldier, flying on
// (itself, its own squad) and simply ending (its own leader, scenery, free soldiers).
#include "engine/engine.h"
#include "shooter/blast_target.h"

namespace hs {

class BulletBehavior : public Component {
  public:
    Ref<GameObject> ParentGo;  // the soldier that fired the shot; every friend/foe test asks it
    Ref<IBlastTarget> _nt;     // that soldier's combatant component, looked up on start

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;

  private:
    // The shooter's combatant: `_nt`, or looked up at once for a shot that touches something
    // before its first frame (one launched inside a physics step).
    IBlastTarget* Shooter();
};

// Fires one shot for `shooter`: a copy of the scene's shot template at `position` (identity
// rotation) owned by the shooter, removed after 3 s, pushed by one impulse of
// `direction * BulletRange` (a longer direction gives a faster shot). Answers the shot, or none
// (with one error line per scene) when the scene has no shot template.
GameObject* LaunchShot(GameObject& shooter, const Vector3& position, const Vector3& direction);

}  // namespace hs
