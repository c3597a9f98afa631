#pragma once
// A particle effect object (sparks under a slide, a burst where a soldier falls). Headless
// runs keep only its playback state: whether it plays and for how long; the window build
// draws the particles from these settings.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace hs {

class ParticleSystem : public Component {
  public:
    bool playOnAwake = true;  // plays whenever the effect comes to life or is switched back on
    float duration = 1;       // seconds of one cycle
    bool loop = true;         // a looping effect plays until stopped
    Color startColor = Colors::white;
    float startSize = 1;
    float rate = 10;  // particles a second

    // Starts from the beginning; does nothing while already playing.
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Game time since Play (kept after a stop until the next Play). Hides Component::time();
    // the world's clock stays reachable as world().time.
    float time() const { return time_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Called by the render data system after Update with the frame's game time.
    void Advance(float dt);

  private:
    bool playing_ = false;
    float time_ = 0;
};

}  // namespace hs
