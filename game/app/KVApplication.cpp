/*
 * Runs the app's per-frame platform work and its first-launch steps. start() fetches the Android
 * application object before AppFirstOpen, because the reminders are registered through it. A
 * stored preference separates the first launch from later ones, which send only the start events.
 */
#include "game/host/KVApplication.h"

#include <ctime>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Preferences.h"
#include "game/host/KVAndroidApplication.h"
#include "game/services/DateTimeUtils.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/Localization.h"
#include "game/telemetry/KVLogSender.h"
#include "platform/Device.h"
#include "platform/Facilities.h"
#include "platform/HostedKit.h"
#include "platform/UrlOpener.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(KVApplication);

// Instance() may give null, and then nothing is logged.
void KVApplication::InitApplication() {
    KVApplication* app = Instance();
    if (app) eng::Log::info(app->object()->name() + " is init.");
}

void KVApplication::start() {
    application = KVAndroidApplication::Instance();
    AppFirstOpen();
}

// The kit and link failures are pumped every frame, due notifications about once a second.
// Unscaled time keeps that pace independent of the game's time scale.
void KVApplication::update() {
    plat::HostedKits::kit().pump();
    plat::UrlOpener::pumpFailures();
    double now = eng::Time::unscaledTime();
    if (now < nextDeliveryCheck_) return;
    nextDeliveryCheck_ = now + 1.0;
    plat::Facilities::notifications().deliverDue(static_cast<int64_t>(std::time(nullptr)));
}

void KVApplication::AppFirstOpen() {
    try {
        startRoutine(KVLogSender::SendEventLog("start_app", EventData::object()));
        auto& prefs = eng::Preferences::shared();
        int first = prefs.getInt(kFirstOpenKey, 0);
        startRoutine(KVLogSender::SendEventLog("start_app", EventData()));
        if (first != 0) return;
        startRoutine(KVLogSender::SendEventLog("ubid", EventData()));
        startRoutine(SettingLocalNotification());
        // Set and saved before the steps below, so an exception in those does not make the next
        // launch count as the first again.
        prefs.setInt(kFirstOpenKey, 1);
        prefs.save();
        prefs.setString(kFirstOpenTimeKey,
                        DateTimeUtils::ConvertDateTimeToText(DateTimeUtils::Now(), "yyyyMMddHHmmss"));
        prefs.save();
        AppFirstOpenCustom();
    } catch (const std::exception& e) {
        eng::Log::warning(std::string("[Exception] ") + e.what());
    }
}

eng::Routine KVApplication::SettingLocalNotification() {
    SettingLocalNoti();
    // The co_await is what makes this function a coroutine; the registration itself is plain
    // synchronous code.
    co_await eng::wait::nextFrame();
}

void KVApplication::SettingLocalNoti() {
    if (!KVLanguageManager::IsUsableLanguage(plat::Device::language())) return;
    try {
        std::tm today = DateTimeUtils::Now();
        int id = 1;
        for (int offset : {1, 3, 7, 14}) {
            // Each pass starts from a fresh copy, so offsets do not add up. On 30 January, offset
            // 3 gives day 33, which mktime turns into 2 February; the text then ends in
            // "0202090000".
            std::tm day = today;
            day.tm_mday += offset;
            day.tm_hour = 12;  // away from daylight-saving edges while the date is normalised
            day.tm_isdst = -1;
            std::mktime(&day);
            std::string date = DateTimeUtils::ConvertDateTimeToText(day, "yyyyMMdd") + "090000";
            std::string text = Localization::GetTermTranslation("local_noti_day" + std::to_string(offset));
            application->AddLocalPush(id++, date, text);
        }
    } catch (const std::exception& e) {
        eng::Log::warning(std::string("[Exception] ") + e.what());
        eng::Log::warning("Faild register local notification");
    }
}

}  // namespace Kestrova::Util
