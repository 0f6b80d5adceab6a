#include "game/eventpopup/EventPopupController.h"

#include "engine/core/Log.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(EventPopupController);

void EventPopupController::awake() { SingletonComponent<EventPopupController>::awake(); }

void EventPopupController::ShowEventPopup() {
    eng::Log::info("[EventPopup] ShowEventPopup: no event popups are built yet; nothing shown");
}

}  // namespace Kestrova::Util
