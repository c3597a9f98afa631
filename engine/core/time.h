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
    // Enough fixed steps for the longest frame the clock lets through (a third of a second
    // plus the part of a step left over from the frame before), so physics keeps pace with
    // game time at any frame rate. Only a time scale above 1 can outrun it: the fixed time
    // beyond the cap is then dropped, and physics runs slower than the game that frame.
    int maxFixedStepsPerFrame = 17;
    long long frameCount = 0;
    long long fixedStepCount = 0;

    // Double-precision clocks the scheduler compares against.
    double timeD = 0;
    double realD = 0;
    double fixedTimeD = 0;
};

}  // namespace hs
