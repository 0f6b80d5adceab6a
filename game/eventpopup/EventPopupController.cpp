/*
 * Connects one event popup run to the app: ShowEventPopup() starts a routine that builds the
 * module, hands it callbacks into this component, waits a frame and then lets it scan the event
 * list. Those callbacks come back through PatcherEvent(), PatcherEventOk(),
 * CreateAlertEventPopup() and DetectAppInstalled(), which pass the work on to the log sender and
 * the native side. module_ doubles as the busy flag: while it is set a new run is refused, and
 * update() clears it once the module reports finished.
 */
#include "game/eventpopup/EventPopupController.h"

#include "engine/core/Log.h"
#include "game/base/KVNativeManager.h"
#include "game/host/KVApplication.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/patcher/KVPatchDataContainer.h"
#include "game/patcher/KVPatcherModule.h"
#include "game/services/KVNativePopupController.h"
#include "game/telemetry/KVLogSender.h"
#include "platform/AccountService.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(EventPopupController);

void EventPopupController::awake() { SingletonComponent<EventPopupController>::awake(); }

void EventPopupController::update() {
    // The module lives until its answer has been handled (the answer runs inside its own calls).
    if (module_ && module_->finished()) module_.reset();
}

// The close event is reached through a static call and its handler captures this component, so the
// handler has to come off here or a later click would call into a destroyed object. closeHandler_
// is 0 while nothing is registered.
void EventPopupController::onDestroy() {
    if (closeHandler_) EventPopupModule::onCustomCloseButtonClick().remove(closeHandler_);
    closeHandler_ = 0;
    module_.reset();
    SingletonComponent<EventPopupController>::onDestroy();
}

void EventPopupController::ShowEventPopup() {
    if (module_) {
        eng::Log::info("[EventPopup] a popup of this run is still open; not scanned again");
        return;
    }
    startRoutine(CorShowEventPopup());
}

eng::Routine EventPopupController::CorShowEventPopup() {
    using EngineEditor::KVSettingAppInfomation;
    // The account service is asked only when the probe found internet; otherwise the && stops
    // early and the user counts as signed out.
    bool signedIn = Patcher::KVPatcherModule::IsEnableInternet() && plat::AccountService::IsSignedIn();
    module_ = std::make_unique<EventPopupModule>(KVSettingAppInfomation::Instance().AppURLScheme, signedIn,
                                                 KVNativeManager::GetCountryCodeFromNative(), this);
    // Registered once per component, not once per run: the handler outlives the module, and adding
    // it again on each run would log one click several times.
    if (!closeHandler_)
        closeHandler_ = EventPopupModule::onCustomCloseButtonClick().add([this] { OnEventPoupClickCustom(); });
    module_->SetEventAction(
        [this](const EventPopupInfo& info, const std::string& b) { PatcherEvent(info, b); },
        [this](const EventPopupInfo& info, const std::string& j) { PatcherEventOk(info, j); },
        [this](const std::optional<std::string>& title, const std::optional<std::string>& msg,
               const std::optional<std::string>& okText, const std::optional<std::string>& cancleText,
               std::function<void()> ok, std::function<void()> cancle) {
            CreateAlertEventPopup(title, msg, okText, cancleText, std::move(ok), std::move(cancle));
        });
    co_await eng::wait::nextFrame();
    const auto& list = Patcher::KVPatchDataContainer::joEventListData();
    if (!list) {
        eng::Log::info("[EventPopup] no event list in this run (no version file); nothing shown");
        // Dropping the module here reopens ShowEventPopup(), so a later call can try again once a
        // list exists.
        module_.reset();
        co_return;
    }
    bool testMode = false;
    if (KVApplication::HasInstance() && KVApplication::Instance()->application)
        testMode = KVApplication::Instance()->application->IsTestModeNonMessage();
    module_->ShowPopup(*list, testMode, EventPopupUserData::DeviceLanguageCode(),
                       [this](const std::string& scheme) { DetectAppInstalled(scheme); });
}

void EventPopupController::PatcherEvent(const EventPopupInfo& info, const std::string& buttonType) {
    EventData data;
    data["event_id"] = info.eventId();
    data["button"] = buttonType;
    KVApplication::Instance()->startRoutine(KVLogSender::SendEventLog("patcher_event", std::move(data)));
}

void EventPopupController::PatcherEventOk(const EventPopupInfo& info, const std::string& jumpType) {
    EventData data;
    data["event_id"] = info.eventId();
    data["type"] = jumpType;
    KVApplication::Instance()->startRoutine(KVLogSender::SendEventLog("patcher_event_ok", std::move(data)));
}

void EventPopupController::CreateAlertEventPopup(const std::optional<std::string>& title,
                                                 const std::optional<std::string>& msg,
                                                 const std::optional<std::string>& okText,
                                                 const std::optional<std::string>& cancleText, std::function<void()> ok,
                                                 std::function<void()> cancle) {
    KVNativePopupController::ShowPopupCustom(title, msg, okText, cancleText, std::move(ok), std::move(cancle));
}

void EventPopupController::DetectAppInstalled(const std::string& bindUri) {
    // The detect action returns nothing, so the answer travels through this static field; it holds
    // only the latest scheme's answer and must be read before the next detection overwrites it.
    EventPopupModule::stIsDetectAppInstalled = KVNativeManager::DetectAppInstalled(bindUri);
}

void EventPopupController::OnEventPoupClickCustom() { eng::Log::info("[EventPopup] popupclickcustom"); }

}  // namespace Kestrova::Util
