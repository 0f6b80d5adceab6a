#pragma once
// One scan of the event list, the popup of the first record that passes, and the answer:
//
//   ShowPopup   every record in list order gets its checker (EventPopupConditionChecker.h);
//               passing records go to lstEventPopup, the others to lstPromoEventPopup. A
//               malformed record is logged ("Parsing json error : ...") and skipped; the scan
//               goes on with the next one.
//   DrawPopup   none passed: onCustomCloseButtonClick is raised. Otherwise the first passing
//               record's dialog is drawn (EventPopupDraw.h); no second popup follows in the run.
//   answer      OnClickPopupBtnDefault ("patcher_event" with "ok"/"close"; on OK the link),
//               SaveHistory, OnClickPopupBtnCustom (close: onCustomCloseButtonClick).
//
// OK opens the record's "url" through the link opener (which allows only web, store and the app's
// own links). A link of the app's own scheme is handed to EventPopupAction's hook and nothing is
// opened. With "run_installed_app" and "check_scheme" and that app found installed when this
// record was scanned, the other app's link is opened first and the jump reported is "scheme",
// otherwise "url".
//
// SaveHistory writes, by "expose"."type": "times" next time now + 1 h, value - 1; "until_ok"
// now + 1 h, 0 on OK else unchanged; "period" now + 3 h, unchanged; other types now, unchanged.
// The entries of every other record of the scanned list stay in the file as they were. Main
// thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/UiEvent.h"
#include "game/eventpopup/EventPopupDraw.h"
#include "game/eventpopup/EventPopupInfo.h"

namespace eng {
class Component;
}

namespace Kestrova::Util {

class EventPopupModule {
public:
    static inline std::string selfURLScheme;
    static inline bool stIsAuthorized = false;
    static inline bool stIsDetectAppInstalled = false;
    // Raised when no popup is shown and after a close answer. Handlers may be added and removed
    // at any time, also while it is raised.
    static eng::UiEvent<>& onCustomCloseButtonClick();

    using RecordAction = std::function<void(const EventPopupInfo&, const std::string&)>;

    // `routineHost` runs the picture download (the kept controller).
    EventPopupModule(std::string selfScheme, bool isAuthorized, std::string countryCode,
                     eng::Component* routineHost = nullptr);

    void SetEventAction(RecordAction patcherEventAction, RecordAction patcherEventActionOk,
                        EventPopupAlertAction createAlertEventPopupAction);
    void ShowPopup(const std::vector<nlohmann::json>& joEventListData, bool isTestModeNonMessage,
                   const std::string& langCode, std::function<void(const std::string&)> detectAppInstalledAction);
    void DrawPopup();
    void OnClickPopupBtnDefault(bool isOK);
    void OpenURL(const EventPopupInfo& showEventPopup);
    void SaveHistory(bool isOK);
    void OnClickPopupBtnCustom(bool isOK);

    // True once the popup on screen was answered (or when nothing was shown).
    bool finished() const { return finished_ || (draw_ && draw_->failed()); }
    // The record on screen (or last answered); null before a popup was drawn.
    const EventPopupInfo* shownRecord() const { return shown_ ? &*shown_ : nullptr; }

    std::string m_countryCode;
    std::optional<EventPopupUserData> eventPopupUserData;
    std::vector<nlohmann::json> joOrignEventList;
    std::vector<EventPopupInfo> lstEventPopup;
    std::vector<EventPopupInfo> lstPromoEventPopup;
    int nShowIndex = 0;
    RecordAction m_patcherEventAction;
    RecordAction m_patcherEventActionOk;
    EventPopupAlertAction m_createAlertEventPopupAction;
    std::function<void(const std::string&)> m_setRecivedDynamicLinkAction;

    static void resetForTests();

private:
    eng::Component* host_ = nullptr;
    std::unique_ptr<EventPopupDraw> draw_;
    std::optional<EventPopupInfo> shown_;
    bool finished_ = false;
};

}  // namespace Kestrova::Util
