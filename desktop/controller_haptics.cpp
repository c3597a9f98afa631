/*
 * Keeps the open SDL game controllers in a list and turns haptic patterns into rumble on one of
 * them. Device events grow and shrink the list, and a pattern's controller number is an index into
 * it, so removing a pad moves the later ones down by one.
 */
#include "desktop/controller_haptics.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace hs::desktop {

ControllerHaptics::ControllerHaptics() {
    controllers_.reserve(8);
}

ControllerHaptics::~ControllerHaptics() {
    CloseAll();
}

void ControllerHaptics::ContinuousHaptic(const HapticPattern& p) {
    if (onPlay) onPlay(p);
    if (!p.rumbleControllers || controllers_.empty()) return;
    // A negative number means the first pad; a number past the end leaves this null and nothing
    // rumbles.
    SDL_GameController* pad = nullptr;
    if (p.controllerNumber < 0)
        pad = controllers_.front();
    else if (static_cast<size_t>(p.controllerNumber) < controllers_.size())
        pad = controllers_[static_cast<size_t>(p.controllerNumber)];
    if (!pad) return;
    // NaN would pass through clamp unchanged and has no usable rounding, so non-finite values
    // become 0. An intensity of 0.5 gives strength 32768, and 0.25 seconds gives 250 ms.
    const float intensity = std::isfinite(p.intensity) ? std::clamp(p.intensity, 0.0f, 1.0f) : 0;
    const float seconds = std::isfinite(p.duration) ? std::clamp(p.duration, 0.0f, 10.0f) : 0;
    const auto strength = static_cast<Uint16>(std::lround(intensity * 0xFFFF));
    const auto ms = static_cast<Uint32>(std::lround(seconds * 1000));
    if (strength == 0 || ms == 0) return;
    SDL_GameControllerRumble(pad, strength, strength, ms);  // a pad without motors says no
}

void ControllerHaptics::DeviceAdded(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    if (std::find(controllers_.begin(), controllers_.end(), pad) != controllers_.end()) {
        SDL_GameControllerClose(pad);  // already open: SDL counted one more reference
        return;
    }
    controllers_.push_back(pad);
}

// Removal events carry the joystick's instance id, not the device index used when adding, so the
// pad is found by asking each one.
void ControllerHaptics::DeviceRemoved(int instanceId) {
    for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
        SDL_Joystick* stick = SDL_GameControllerGetJoystick(*it);
        if (stick && SDL_JoystickInstanceID(stick) == instanceId) {
            SDL_GameControllerClose(*it);
            controllers_.erase(it);
            return;
        }
    }
}

// Emptying the list lets the destructor call this again without closing a pad twice.
void ControllerHaptics::CloseAll() {
    for (SDL_GameController* pad : controllers_) SDL_GameControllerClose(pad);
    controllers_.clear();
}

}  // namespace hs::desktop
