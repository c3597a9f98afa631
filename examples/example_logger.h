#pragma once
// Demo component of the example scene: says `message` in the log `delay` seconds
// after it starts, through a delayed call of its operation "Say".
#include <string>

#include "engine/engine.h"

namespace hs {

class ExampleLogger : public Component {
  public:
    std::string message = "Hello from the example scene";
    float delay = 1.0f;

    void Start() override;
    void Say();
};

}  // namespace hs
