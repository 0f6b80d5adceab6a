#pragma once
// Measures the foreground time of a run and reports the previous run's time once per launch as
// the event log "tts" with "stime" (whole seconds), when it was above one second. Created on first
// use of Instance() (the event-log sender touches it after every send), kept across scenes.
//
// The game clock is the engine's scaled time. The foreground time so far (clock minus the
// background periods of this run) is stored at once under "timechecker_time" on every way out: a
// focus loss, a pause, and the checker's end (the game quitting by the back key, a closed window,
// the engine going down); on focus regained the background period is added to the run's list.
#include <vector>

#include "engine/core/Component.h"

namespace Kestrova::Util {

class TimeChecker : public eng::Component {
    ENG_COMPONENT(TimeChecker)
public:
    static constexpr const char* timeKey = "timechecker_time";

    static TimeChecker* Instance();

    std::vector<float> pausedTimes;
    float lastPausedTime = 0;

    void onApplicationFocus(bool focused) override;
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

    static float savedTime();
    static void savedTime(float value);

private:
    void SendPreviousLog();
    // Stores the foreground time up to now (up to the focus loss while in the background).
    void SaveForegroundTime();
    bool inBackground_ = false;
    static inline TimeChecker* instance = nullptr;
};

}  // namespace Kestrova::Util
