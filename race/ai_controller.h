#pragma once
// The first rival racer (see rival_racer.h). Her heels grow and wear by ShoesIncValue, twice
// that in the last two wear windows of her first slide; her first two gates hide their
// percentage labels; she stops for good once she has reached her stage spot.
#include "race/rival_racer.h"

namespace hs {

class AI_Controller : public RivalRacer {
  public:
    // The live first rival, claimed on start when empty or destroyed.
    static inline Ref<AI_Controller> instance;

    bool LevelCompleted = false;  // she has finished, on her spot or on reaching the stage

    void Start() override;
    void ResetHeelsCounter();
    void MoveTowardsSecondSlide() override;
    void MoveToFinalPosition() override;

  protected:
    float HeelStep() const override { return ShoesIncValue; }
    bool HidesGateLabels() const override { return true; }
    bool FacesSlideOnApproach() const override { return true; }
    float FirstSlideWear(int window) const override;
    void SecondSlideWear() override;
};

}  // namespace hs
