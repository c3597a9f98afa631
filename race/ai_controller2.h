#pragma once
// The second rival racer (see rival_racer.h). She races as the first with her own heel step
// of 0.0025, gates that hide no label (but the third), a pair of heels dropped in every wear
// step of her second slide, her holder placed during her third slide and a final approach
// that keeps following her spot on the stage.
#include "race/rival_racer.h"

namespace hs {

class Ai_Controller2 : public RivalRacer {
  public:
    // The live second rival, claimed on start when empty or destroyed.
    static inline Ref<Ai_Controller2> instance;

    void Start() override;
    void MoveTowardsSecondSlide() override;
    void MoveToFinalPosition() override;

  protected:
    float HeelStep() const override;
    bool HidesGateLabels() const override { return false; }
    bool FacesSlideOnApproach() const override { return false; }
    void FirstSlideFrame() override;
    float FirstSlideWear(int window) const override;
    void SecondSlideWear() override;
    void ThirdSlideFrame() override;

  private:
    // A pair of heels left behind on the second slide.
    void DropHeels();
};

}  // namespace hs
