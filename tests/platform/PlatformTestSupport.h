#pragma once
// Shared pieces of the platform tests: a headless engine with the game's assets whose platform
// statics are put back afterwards, and a pump that steps frames while real network answers come.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/Routine.h"
#include "engine/core/Trace.h"
#include "engine/core/Work.h"
#include "game/host/KVAndroidApplication.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/services/KVLanguageManager.h"
#include "game/telemetry/KVLogSender.h"
#include "platform/Device.h"
#include "platform/Facilities.h"
#include "tests/support/HeadlessEngine.h"

namespace pftest {

inline void resetPlatformStatics() {
    using namespace Kestrova::Util;
    KVLogSender::resetForTests();
    EngineEditor::KVProjectAppSettings::setServicesOrigin("");
    EngineEditor::KVSettingAppInfomation::Reset();
    KVAndroidApplication::resetForTests();
    KVLanguageManager::resetForTests();
    plat::Facilities::reset();
    plat::Device::clearOverride();
}

// Steps frames (sleeping a little between them, so real answers can arrive) until `done` holds
// or `seconds` of real time pass; returns done().
inline bool pumpUntil(testsupport::HeadlessEngine& h, const std::function<bool()>& done, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Keeps both threads of the engine's worker pool busy from construction until release() (at the
// latest its destruction, which comes before the engine's end that waits for running work), so
// work handed to eng::wait::work meanwhile waits in the queue.
class HeldWorkers {
public:
    HeldWorkers() {
        for (int i = 0; i < 2; ++i) eng::RoutineScheduler::current()->start(nullptr, hold(&released_));
    }
    ~HeldWorkers() { release(); }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;
    void release() { released_ = true; }

private:
    static eng::Routine hold(const std::atomic<bool>* released) {
        auto wait = [released] {
            while (!released->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return true;
        };
        const bool done = co_await eng::wait::work(wait);
        (void)done;
    }
    std::atomic<bool> released_{false};
};

// Events of one kind recorded since `mark`.
inline std::vector<nlohmann::json> traced(const std::string& kind, uint64_t mark) {
    std::vector<nlohmann::json> v;
    for (auto& e : eng::Trace::since(mark))
        if (e.kind == kind) v.push_back(e.data);
    return v;
}

}  // namespace pftest
