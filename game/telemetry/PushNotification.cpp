/*
 * Settles the marketing-consent question, then hands dated local reminders to the platform's
 * notification schedule. The dialog component starts a routine that awaits the permission check
 * and, if so set, the main menu; it then shows the popup or carries on with the answer held in the
 * preferences. Both paths meet in InitOnePush, which passes the answer to the push implementation
 * before the reminders are set up. The manager works out dates and texts, and the implementation
 * it owns either schedules them or only logs them.
 */
#include "game/telemetry/PushNotification.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Weak.h"
#include "engine/data/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/base/KVNativeManager.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/services/DateTimeUtils.h"
#include "game/services/KVNativePopupController.h"
#include "game/services/Localization.h"
#include "game/services/StringUtils.h"
#include "platform/Facilities.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(PushAgreeDialog);

eng::Routine KVAndroidPushNotification::CorCheckPushNotificationPermission() { co_await eng::wait::nextFrame(); }

void KVAndroidPushNotification::AddPushNotification(int32_t id, const std::tm& date, const std::string& msg) {
    std::tm local = date;
    // A negative flag makes mktime work out whether daylight saving applies on that date, so the
    // wall-clock hour holds even if the caller's flag came from another season.
    local.tm_isdst = -1;
    std::string when = DateTimeUtils::ConvertDateTimeToText(local, "yyyy.MM.dd HH:mm:ss");
    eng::Log::info("Android Add Local Push : " + std::to_string(id) + "--" + when + " ---" + msg);
    plat::LocalNotification n;
    n.id = id;
    n.title = Localization::GetTermTranslation("App_Name");
    if (n.title.empty()) n.title = EngineEditor::KVSettingAppInfomation::Instance().AppName;
    n.text = msg;
    n.fireAt = static_cast<int64_t>(std::mktime(&local));
    plat::Facilities::notifications().schedule(n);
}

eng::Routine KVEditorPushNotification::CorCheckPushNotificationPermission() {
    eng::Log::info("[Debug] request notification");
    co_await eng::wait::nextFrame();
}

void KVEditorPushNotification::InitPushNotificationModule(bool) { eng::Log::info("[Push] init"); }

void KVEditorPushNotification::AddPushNotification(int32_t id, const std::tm& date, const std::string& msg) {
    eng::Log::info("[Push]" + std::to_string(id) +
                   " date :" + DateTimeUtils::ConvertDateTimeToText(date, "yyyy.MM.dd HH:mm:ss") + " / " + msg);
}

eng::Routine PushNotificationManager::CorCheckPushNotificationPermission() {
    co_await Implementation->CorCheckPushNotificationPermission();
}

void PushNotificationManager::SettingBaseLocalNotification() {
    try {
        std::tm now = DateTimeUtils::Now();
        int32_t id = 1;
        for (int32_t d : kDayOffsets) {
            std::tm day = now;
            // The day may run past the month's end; mktime below carries it over. From 30 January,
            // offset 3 gives day 33, which becomes 2 February.
            day.tm_mday += d;
            day.tm_hour = 12;  // away from daylight-saving edges while the date is normalised
            day.tm_isdst = -1;
            std::mktime(&day);
            std::tm fire = DateTimeUtils::SetHWSDateTime(day, 9, 0, 0);
            std::string key = "local_noti_day" + std::to_string(d);
            std::string text = Localization::GetTermTranslation(key);
            // A missing term can show up as an empty text or as the key itself; neither may reach
            // the user as a reminder.
            if (text.empty() || text == key) {
                eng::Log::warning("[PushNotification] Missing translation for key: " + key);
            } else {
                AddLocalPushNotification(id, fire, text);
            }
            // Counts up even when a text was missing, so an offset keeps its id: day 7 is id 3
            // whether or not day 3 was scheduled.
            ++id;
        }
    } catch (const std::exception& e) {
        eng::Log::error(std::string("[PushNotification] Failed to register local notification: ") + e.what());
    }
}

void PushAgreeDialog::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("askAtMainMenu", askAtMainMenu);
}

void PushAgreeDialog::start() {
    // A manager set before the start, perhaps with another implementation, is kept.
    if (!m_pushManager) m_pushManager = std::make_unique<PushNotificationManager>();
    // The routine started below waits across scene changes, so its object must outlive the scene
    // that holds it.
    if (askAtMainMenu) object()->dontDestroyOnLoad();
    startRoutine(CorCheckPushNotificationPermission());
}

eng::Routine PushAgreeDialog::CorCheckPushNotificationPermission() {
    co_await m_pushManager->CorCheckPushNotificationPermission();
    if (askAtMainMenu) co_await eng::wait::until([] { return eng::SceneManager::activeSceneName() == "MainScene"; });
    ShowPushAgreeDialog();
}

void PushAgreeDialog::ShowPushAgreeDialog() {
    auto& prefs = eng::Preferences::shared();
    if (KVNativeManager::GetCountryCodeFromNative() != "KR" || prefs.hasKey(PushAgreeKey)) {
        // With no stored answer, which here means outside Korea, push counts as enabled; otherwise
        // only a stored 1 enables it, and a stored 0 passes false.
        InitOnePush(!prefs.hasKey(PushAgreeKey) || prefs.getInt(PushAgreeKey, 0) == 1);
        return;
    }
    // The popup's callbacks can run after this component is gone; the weak reference then turns
    // the click into a no-op and no answer is stored.
    eng::Weak<PushAgreeDialog> self(this);
    KVNativePopupController::ShowPopupCustom(
        std::string("마케팅 정보 수신 동의"),
        StringUtils::CombinStringWithNewline({"서비스와 관련된 할인 이벤트 안내,", "고객 혜택 정보를 받으시겠습니까?"}),
        std::string("동의함"), std::string("동의안함"),
        [self] {
            if (auto* d = self.get()) d->ClickAgreeDialogBtn(true);
        },
        [self] {
            if (auto* d = self.get()) d->ClickAgreeDialogBtn(false);
        });
}

void PushAgreeDialog::ClickAgreeDialogBtn(bool isAgree) {
    std::string date = DateTimeUtils::ConvertDateTimeToText(DateTimeUtils::Now(), "yyyy.MM.dd");
    KVNativePopupController::ShowToast(
        StringUtils::CombinStringWithNewline({date + (isAgree ? "의 광고성 정보 알림 수신을 동의하셨습니다."
                                                              : "의 광고성 정보 알림 수신을 거부하셨습니다."),
                                              "(알림 수신은 설정 > 알림에서 변경 가능합니다.)"}),
        true);
    auto& prefs = eng::Preferences::shared();
    prefs.setInt(PushAgreeKey, isAgree ? 1 : 0);
    prefs.save();
    InitOnePush(isAgree);
}

void PushAgreeDialog::InitOnePush(bool isEnabled) {
    if (!m_pushManager) {
        eng::Log::warning("[NullException] push manager is null");
        return;
    }
    m_pushManager->InitRemotePushNotification(isEnabled);
    m_pushManager->SettingBaseLocalNotification();
}

}  // namespace Kestrova::Util
