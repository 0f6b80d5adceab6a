#pragma once
// The app's glue for the server-defined event popups. Process-wide, created on first use and kept
// across scene changes. The scan and the popups themselves are not built yet: a request writes a
// log line and shows nothing.
#include "game/touch/SingletonComponent.h"

namespace Kestrova::Util {

class EventPopupController : public SingletonComponent<EventPopupController> {
    ENG_COMPONENT(EventPopupController)
public:
    static constexpr const char* kFullTypeName = "Kestrova.Util.EventPopupController";

    // Asked once per run, on the first entry to the main menu.
    void ShowEventPopup();

    void awake() override;
};

}  // namespace Kestrova::Util
