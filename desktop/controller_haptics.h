#pragma once
// Haptics for the desktop build: a pattern rumbles a connected game controller (both motors at
// the pattern's intensity, for its duration) and does nothing when none is connected. Every
// pattern is still reported to onPlay, so traces look the same as headless.
#include <vector>

#include "engine/services/haptics.h"

struct _SDL_GameController;

namespace hs::desktop {

class ControllerHaptics : public IHaptics {
  public:
    ControllerHaptics();
    ~ControllerHaptics() override;
    ControllerHaptics(const ControllerHaptics&) = delete;
    ControllerHaptics& operator=(const ControllerHaptics&) = delete;

    void ContinuousHaptic(const HapticPattern& pattern) override;

    // The window's device events.
    void DeviceAdded(int deviceIndex);
    void DeviceRemoved(int instanceId);
    // Lets go of every controller (before the window shuts SDL down).
    void CloseAll();
    size_t controllerCount() const { return controllers_.size(); }

  private:
    std::vector<_SDL_GameController*> controllers_;  // in the order they were connected
};

}  // namespace hs::desktop
