#pragma once
// Frame time of the running engine. Read on the main thread; values change once per frame,
// before the input phase. In headless mode the frame time is fixed (1/60 s by default).
#include <cstdint>

namespace eng {

class Time {
public:
    static float deltaTime();          // scaled seconds of this frame
    static float unscaledDeltaTime();  // real seconds of this frame
    static double time();              // scaled seconds since start
    static double unscaledTime();      // real seconds since start
    static float timeScale();
    static void setTimeScale(float scale);  // 0 holds scaled time (and routines waiting on it)
    static uint64_t frameCount();           // frames begun so far (the first frame is 1)
    static double realtimeSinceStartup();   // wall clock, not frame-stepped

    // Engine only.
    static void beginFrame(double unscaledDelta);
    static void reset();
};

}  // namespace eng
