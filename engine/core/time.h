#pragma once
// The world's clock. Game time advances by dt x timeScale, real time by dt.
namespace hs {

struct Time {
    float deltaTime = 0;  // scaled; fixedDeltaTime inside FixedUpdate
    float unscaledDeltaTime = 0;
    float time = 0;  // game time at the start of this frame
    float unscaledTime = 0;
    float realtimeSinceStartup = 0;
    float fixedDeltaTime = 0.02f;
    float fixedTime = 0;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;  // frames longer than this are clamped
    int maxFixedStepsPerFrame = 8;
    long long frameCount = 0;
    long long fixedStepCount = 0;

    // Double-precision clocks the scheduler compares against.
    double timeD = 0;
    double realD = 0;
    double fixedTimeD = 0;
};

}  // namespace hs
