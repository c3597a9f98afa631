#pragma once
// The first-person camera's view keeper: the object that blocks the view within a short range
// is moved to layer 1, which the first-person view does not draw, and gets its layer back as
// soon as it no longer blocks. Only one object is hidden at a time.
#include "engine/engine.h"

namespace hs {

class FPSCamManager : public Component {
  public:
    static constexpr float kViewRange = 10;
    static constexpr int kHiddenLayer = 1;

    Ref<GameObject> LastHiddenObject;
    int OrigLayer = 0;

    void LateUpdate() override;

  private:
    void ShowHiddenObject();
};

}  // namespace hs
