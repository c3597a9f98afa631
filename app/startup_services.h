#pragma once
// Starts the platform services at boot: analytics once per app run (the first instance
// keeps itself across scene loads) and the social network with its two callbacks.
#include "engine/engine.h"

namespace hs {

class StartupServices : public Component {
  public:
    static inline Ref<StartupServices> Instance;  // the first instance that woke up

    void Awake() override;

  private:
    void OnSocialInitialized();
    void OnSocialHide(bool isGameShown);
};

}  // namespace hs
