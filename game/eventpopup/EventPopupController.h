#pragma once
// The app's glue for the server-defined event popups. Process-wide, created on first use and kept
// across scene changes.
//
// ShowEventPopup() (the main menu's first entry of a run) builds the module with the app's own
// URL scheme, the signed-in answer (no when the network probe found no internet) and the device
// country; one frame later the module scans the version file's event list and shows the first
// record that passes (EventPopupModule.h). The answer is reported to the log server as
// "patcher_event" {"event_id", "button": "ok" | "close"} and, after a link was opened,
// "patcher_event_ok" {"event_id", "type": "url" | "scheme"}; both sends run on KVApplication and are
// not awaited.
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "game/eventpopup/EventPopupModule.h"
#include "game/touch/SingletonComponent.h"

namespace Kestrova::Util {

class EventPopupController : public SingletonComponent<EventPopupController> {
    ENG_COMPONENT(EventPopupController)
public:
    static constexpr const char* kFullTypeName = "Kestrova.Util.EventPopupController";

    // Starts the show routine; ignored while a popup of this run is still being handled.
    void ShowEventPopup();
    void PatcherEvent(const EventPopupInfo& info, const std::string& buttonType);
    void PatcherEventOk(const EventPopupInfo& info, const std::string& jumpType);
    void CreateAlertEventPopup(const std::optional<std::string>& title, const std::optional<std::string>& msg,
                               const std::optional<std::string>& okText, const std::optional<std::string>& cancleText,
                               std::function<void()> ok, std::function<void()> cancle);
    void DetectAppInstalled(const std::string& bindUri);
    void OnEventPoupClickCustom();

    // The module of this run's scan; null before ShowEventPopup and once its answer was handled.
    EventPopupModule* module() const { return module_.get(); }

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    eng::Routine CorShowEventPopup();

    std::unique_ptr<EventPopupModule> module_;
    int closeHandler_ = 0;
};

}  // namespace Kestrova::Util
