/*
 * Creation sends the time the last run left, and focus losses and destruction then store this
 * run's time under the same key. The report therefore has to read the key before the first save.
 * Pause events share the focus path with the flag inverted.
 */
#include "game/telemetry/TimeChecker.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Preferences.h"
#include "game/telemetry/KVLogSender.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(TimeChecker);

TimeChecker* TimeChecker::Instance() {
    if (!instance) {
        eng::SceneObject* obj = eng::SceneObject::create("TimeChecker");
        if (!obj) return nullptr;
        obj->dontDestroyOnLoad();
        instance = obj->addComponent<TimeChecker>();
        // The pointer is set before this call, so an Instance() call made during the report finds
        // it.
        instance->SendPreviousLog();
    }
    return instance;
}

float TimeChecker::savedTime() { return eng::Preferences::shared().getFloat(timeKey, 0); }

void TimeChecker::savedTime(float value) {
    auto& prefs = eng::Preferences::shared();
    prefs.setFloat(timeKey, value);
    prefs.save();
}

void TimeChecker::SendPreviousLog() {
    float saved = savedTime();
    eng::Log::info("last tts : " + std::to_string(saved));
    if (saved > 1.0f) {
        EventData data = {{"stime", static_cast<int>(saved)}};
        startRoutine(KVLogSender::SendEventLog("tts", std::move(data)));
        // Zeroed so the same time isn't sent again if this run ends without a save.
        savedTime(0);
    }
}

void TimeChecker::SaveForegroundTime() {
    // Focus lost at 30, regained at 50 and lost at 70 stores 70 - 20 = 50.
    float t = inBackground_ ? lastPausedTime : static_cast<float>(eng::Time::time());
    for (float p : pausedTimes) t -= p;
    savedTime(t);
}

void TimeChecker::onApplicationFocus(bool focused) {
    float clock = static_cast<float>(eng::Time::time());
    if (!focused) {
        // When a pause and a focus loss both arrive, the first one fixes the moment.
        if (inBackground_) return;
        SaveForegroundTime();
        lastPausedTime = clock;
        inBackground_ = true;
    } else if (inBackground_) {
        pausedTimes.push_back(clock - lastPausedTime);
        inBackground_ = false;
    }
}

void TimeChecker::onApplicationPause(bool paused) { onApplicationFocus(!paused); }

void TimeChecker::onDestroy() {
    SaveForegroundTime();
    if (instance == this) instance = nullptr;
}

}  // namespace Kestrova::Util
