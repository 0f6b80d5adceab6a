/*
 * Holds the frame clock in one shared state that beginFrame() advances and the getters read, so
 * frame times stay constant in between. A new time scale affects the delta and the scaled time
 * from the next beginFrame(). reset() restores the state, scale included, but not the start of the
 * wall clock.
 */
#include "engine/core/Time.h"

#include <chrono>

namespace eng {

namespace {
struct TimeState {
    float delta = 0, unscaledDelta = 0;
    double time = 0, unscaledTime = 0;
    float scale = 1;
    uint64_t frames = 0;
};
TimeState gTime;
const auto gStart = std::chrono::steady_clock::now();
}  // namespace

float Time::deltaTime() { return gTime.delta; }
float Time::unscaledDeltaTime() { return gTime.unscaledDelta; }
double Time::time() { return gTime.time; }
double Time::unscaledTime() { return gTime.unscaledTime; }
float Time::timeScale() { return gTime.scale; }
void Time::setTimeScale(float scale) { gTime.scale = scale < 0 ? 0 : scale; }
uint64_t Time::frameCount() { return gTime.frames; }
double Time::realtimeSinceStartup() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - gStart).count();
}

void Time::beginFrame(double unscaledDelta) {
    gTime.unscaledDelta = static_cast<float>(unscaledDelta);
    // At scale 0.5 a step of 0.02 s gives a delta of 0.01.
    gTime.delta = static_cast<float>(unscaledDelta * gTime.scale);
    gTime.unscaledTime += unscaledDelta;
    gTime.time += unscaledDelta * gTime.scale;
    ++gTime.frames;
}

void Time::reset() { gTime = TimeState{}; }

}  // namespace eng
