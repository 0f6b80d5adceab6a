#pragma once
// Reminders and the marketing-consent question.
//
// PushAgreeDialog, when its scene starts, asks a user in Korea once whether marketing
// notifications may be sent (the answer goes to "isPushAgree": 1 agreed, 0 refused; a dialog
// closed without an answer asks again next start), confirms the answer with a dated long toast,
// and schedules the four reminders (days +1, +3, +7, +14 at 09:00) whatever the answer. Elsewhere,
// or once answered, it goes straight to the scheduling.
//
// Reminders go to the platform's notification schedule (plat::Facilities::notifications()): a
// reminder replaces a pending one of the same id, so starting the scene again does not pile them up.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace Kestrova::Util {

class IPushNotification {
public:
    virtual ~IPushNotification() = default;
    virtual eng::Routine CorCheckPushNotificationPermission() = 0;
    virtual void InitPushNotificationModule(bool isEnalbe) = 0;
    virtual bool IsPushEnabled() = 0;
    virtual void AddPushNotification(int32_t id, const std::tm& date, const std::string& msg) = 0;
};

// Hands reminders to the platform's notification schedule.
class KVAndroidPushNotification : public IPushNotification {
public:
    eng::Routine CorCheckPushNotificationPermission() override;
    void InitPushNotificationModule(bool) override {}
    bool IsPushEnabled() override { return true; }
    void AddPushNotification(int32_t id, const std::tm& date, const std::string& msg) override;
};

// Only writes log lines (for tools that must not schedule anything).
class KVEditorPushNotification : public IPushNotification {
public:
    eng::Routine CorCheckPushNotificationPermission() override;
    void InitPushNotificationModule(bool isEnalbe) override;
    bool IsPushEnabled() override { return true; }
    void AddPushNotification(int32_t id, const std::tm& date, const std::string& msg) override;
};

class PushNotificationManager {
public:
    static constexpr int32_t kDayOffsets[4] = {1, 3, 7, 14};
    std::unique_ptr<IPushNotification> Implementation = std::make_unique<KVAndroidPushNotification>();

    eng::Routine CorCheckPushNotificationPermission();
    void InitRemotePushNotification(bool isEnable) { Implementation->InitPushNotificationModule(isEnable); }
    // The four reminders, relative to now.
    void SettingBaseLocalNotification();
    void AddLocalPushNotification(int32_t id, const std::tm& fireDate, const std::string& fireMsg) {
        Implementation->AddPushNotification(id, fireDate, fireMsg);
    }
};

class PushAgreeDialog : public eng::Component {
    ENG_COMPONENT(PushAgreeDialog)
public:
    static constexpr const char* PushAgreeKey = "isPushAgree";
    std::unique_ptr<PushNotificationManager> m_pushManager;
    // Set by the title's scene data: the object stays across scenes and asks once the start has
    // reached the main menu, after the start's other questions (consent, permission notice).
    bool askAtMainMenu = false;

    void reflect(eng::Fields& f) override;
    void start() override;

private:
    eng::Routine CorCheckPushNotificationPermission();
    void ShowPushAgreeDialog();
    void ClickAgreeDialogBtn(bool isAgree);
    void InitOnePush(bool isEnabled);
};

}  // namespace Kestrova::Util
