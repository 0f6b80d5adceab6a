#pragma once
// The app's start-up host: created once per launch by InitApplication(); on its first frame it
// takes the platform layer (KVAndroidApplication) and runs the first-launch step: two "start_app"
// event logs every launch, and on the very first launch "ubid", the reminders of days 1, 3, 7 and
// 14 at 09:00 (only when the device language is one the game speaks) and the first-launch time.
// Event-log routines of other parts run on this object. While it runs it also shows the reminders
// whose time has come (checked once a second).
#include <string>

#include "game/host/IKVApplication.h"
#include "game/touch/SingletonComponent.h"

namespace Kestrova::Util {

class KVApplication : public SingletonComponent<KVApplication> {
    ENG_COMPONENT(KVApplication)
public:
    static constexpr const char* kFullTypeName = "Kestrova.Util.KVApplication";
    static constexpr const char* kFirstOpenKey = "isFirstOpenApp";
    static constexpr const char* kFirstOpenTimeKey = "isFirstOpenAppTime";

    std::string openedURLString;
    IKVApplication* application = nullptr;

    static void InitApplication();

    void start() override;
    void update() override;

private:
    void AppFirstOpen();
    eng::Routine SettingLocalNotification();
    void SettingLocalNoti();
    void AppFirstOpenCustom() {}

    double nextDeliveryCheck_ = 0;
};

}  // namespace Kestrova::Util
