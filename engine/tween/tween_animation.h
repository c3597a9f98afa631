#pragma once
// A tween prepared in the scene on the object's own transform: a bobbing coin, a pulsing
// button, a spinning pickup. It is prepared at Start (or at the first DO... call) and plays at
// once unless autoPlay is off.
#include <string>

#include "engine/core/component.h"
#include "engine/tween/tween.h"

namespace hs {

class TweenAnimation : public Component {
  public:
    // "Move", "LocalMove", "Scale", "Rotate", "LocalRotate" (to endValue, or by it when
    // isRelative) or "PunchScale" (to the base scale + endValue and back).
    std::string animationType = "Move";
    Vector3 endValue{0, 0, 0};
    float duration = 1;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    bool isRelative = false;
    bool autoPlay = true;
    bool autoKill = false;

    void DOPlay();
    void DOPause();
    // From the beginning: the target goes back to where it was when the tween was prepared.
    void DORestart();

    const Tween& tween() const { return tween_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void EnsurePrepared();
    Tween Create();
    void RestoreBase();

    Tween tween_;
    bool prepared_ = false;
    Vector3 basePosition_{0, 0, 0}, baseLocalPosition_{0, 0, 0}, baseScale_{1, 1, 1};
    Quaternion baseRotation_{1, 0, 0, 0}, baseLocalRotation_{1, 0, 0, 0};
};

}  // namespace hs
