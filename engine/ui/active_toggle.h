#pragma once
// Shows or hides its own object: lets a button close the panel it sits on, or open another,
// alongside the game operations it is bound to.
#include "engine/core/component.h"

namespace hs {

class ActiveToggle : public Component {
  public:
    void Show();
    void Hide();
};

}  // namespace hs
