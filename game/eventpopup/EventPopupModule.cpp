/*
 * Scans a list of event records, shows the first one that qualifies and acts on the user's answer.
 * ShowPopup sorts the records into those to show and the rest, then DrawPopup builds a popup for
 * the first and hooks three handlers to its answer: one reports it and follows the link, one
 * writes the history, one signals a close. The handlers share the copy in shown_, the list of
 * candidates and the original records, so these must stay in place until the answer arrives. With
 * no candidate, the close signal is sent at once.
 */
#include "game/eventpopup/EventPopupModule.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "game/eventpopup/DeepLinkParser.h"
#include "game/eventpopup/EventPopupConditionChecker.h"
#include "game/eventpopup/EventPopupHistory.h"
#include "platform/UrlOpener.h"

namespace Kestrova::Util {

using nlohmann::json;

eng::UiEvent<>& EventPopupModule::onCustomCloseButtonClick() {
    // A local static gives one event shared by all module objects, created on first use.
    static eng::UiEvent<> event;
    return event;
}

EventPopupModule::EventPopupModule(std::string selfScheme, bool isAuthorized, std::string countryCode,
                                   eng::Component* routineHost)
    : m_countryCode(std::move(countryCode)), host_(routineHost) {
    selfURLScheme = std::move(selfScheme);
    stIsAuthorized = isAuthorized;
}

void EventPopupModule::SetEventAction(RecordAction patcherEventAction, RecordAction patcherEventActionOk,
                                      EventPopupAlertAction createAlertEventPopupAction) {
    m_patcherEventAction = std::move(patcherEventAction);
    m_patcherEventActionOk = std::move(patcherEventActionOk);
    m_createAlertEventPopupAction = std::move(createAlertEventPopupAction);
}

void EventPopupModule::ShowPopup(const std::vector<json>& joEventListData, bool isTestModeNonMessage,
                                 const std::string& langCode,
                                 std::function<void(const std::string&)> detectAppInstalledAction) {
    // Set before the loop because the checkers are handed this object; it fixes the time, country
    // and language for the whole scan.
    eventPopupUserData.emplace(m_countryCode, langCode);
    joOrignEventList = joEventListData;
    lstEventPopup.clear();
    lstPromoEventPopup.clear();
    for (size_t i = 0; i < joOrignEventList.size(); ++i) {
        EventPopupInfo info(joOrignEventList[i]);
        EventPopupConditionChecker checker(info, *eventPopupUserData, isTestModeNonMessage, detectAppInstalledAction);
        bool show = checker.IsValidShow();
        // A malformed record goes into neither list, and the scan goes on with the next one. Its
        // id is read for the log here, before the record is moved into a list below.
        if (!checker.malformedReason().empty()) {
            eng::Log::warning("[EventPopup] Parsing json error : event record " + std::to_string(i) + " (" +
                              (info.eventId().empty() ? std::string("no id") : "id " + info.eventId()) +
                              "): " + checker.malformedReason() + "; skipped");
            continue;
        }
        (show ? lstEventPopup : lstPromoEventPopup).push_back(std::move(info));
    }
    DrawPopup();
}

void EventPopupModule::DrawPopup() {
    if (lstEventPopup.empty()) {
        finished_ = true;
        eng::Trace::record("event_popup", {{"event", "none"}});
        // Listeners get the same signal as after a close answer, so a caller waiting for the popup
        // to end is also released when there was none.
        onCustomCloseButtonClick().invoke();
        return;
    }
    nShowIndex = 0;
    // A copy is kept because SaveHistory erases the front entry of the list, while the answer
    // handlers may still need the record.
    shown_ = lstEventPopup[static_cast<size_t>(nShowIndex)];
    json dialog = shown_->jtEventPopupDialog().value_or(json());
    draw_ = std::make_unique<EventPopupDraw>(dialog, host_);
    draw_->onClickPopup.add([this](bool ok) { OnClickPopupBtnDefault(ok); });
    draw_->onClickPopup.add([this](bool ok) { SaveHistory(ok); });
    draw_->onClickPopup.add([this](bool ok) { OnClickPopupBtnCustom(ok); });
    eng::Log::info("[EventPopup] showing event " + shown_->eventId());
    // When nothing is shown, no answer will come and SaveHistory will not run, so the end is
    // marked here instead.
    if (!draw_->DrawPopup(m_createAlertEventPopupAction)) finished_ = true;
}

void EventPopupModule::OnClickPopupBtnDefault(bool isOK) {
    if (!shown_) return;
    const EventPopupInfo& info = *shown_;
    // Both answers are reported before the link is looked at, so this also happens for a record
    // without a url.
    if (m_patcherEventAction) m_patcherEventAction(info, isOK ? "ok" : "close");
    if (!isOK) return;
    std::string url = info.textOf("url").value_or("");
    if (url.empty()) return;
    // An empty own scheme names no link at all.
    if (!selfURLScheme.empty() && url.find(selfURLScheme) != std::string::npos) {
        DeepLinkParser parser(url, false);
        // An own link is handed to the game's handlers and the method returns, so neither
        // UrlOpener nor m_patcherEventActionOk is reached.
        if (m_setRecivedDynamicLinkAction) m_setRecivedDynamicLinkAction(url);
        eng::Log::info("[EventPopup] own link \"" + url + "\" (action \"" + parser.actionName() +
                       "\"); nothing opened");
        if (EventPopupAction::selfURLSchemeAction) EventPopupAction::selfURLSchemeAction(url);
        return;
    }
    OpenURL(info);
}

void EventPopupModule::OpenURL(const EventPopupInfo& showEventPopup) {
    std::string url = showEventPopup.textOf("url").value_or("");
    std::optional<std::string> scheme = showEventPopup.conditionText("check_scheme");
    std::string jump = "url";
    // The scheme is used only when the member is present, "check_scheme" is a text and the scan
    // found the app; a record that was not checked counts as not installed.
    if (showEventPopup.conditionHas("run_installed_app") && scheme &&
        showEventPopup.isDetectAppInstalled.value_or(false)) {
        plat::UrlOpener::open(*scheme);
        plat::UrlOpener::open(url);
        jump = "scheme";
    } else {
        plat::UrlOpener::open(url);
    }
    if (m_patcherEventActionOk) m_patcherEventActionOk(showEventPopup, jump);
}

void EventPopupModule::SaveHistory(bool isOK) {
    // Set before the early returns, so the popup counts as finished even when nothing can be
    // remembered.
    finished_ = true;
    if (lstEventPopup.empty()) return;
    // The front entry is the one on screen, since DrawPopup shows index 0; changing that index
    // means changing this too.
    EventPopupInfo shown = lstEventPopup.front();
    lstEventPopup.erase(lstEventPopup.begin());
    std::string id = shown.eventId();
    std::tm now = EventPopupUserData::Now();

    const auto& expose = shown.jtEventPopupExpose();
    std::optional<std::string> type;
    std::optional<int> value;
    if (expose && expose->is_object()) {
        if (auto t = expose->find("type"); t != expose->end() && t->is_string()) type = t->get<std::string>();
        if (auto v = expose->find("value"); v != expose->end() && v->is_number_integer()) {
            auto n = v->get<std::int64_t>();
            // Clamping in 64 bits keeps the cast within int: 5000000000 becomes 1000000.
            value = static_cast<int>(std::clamp<std::int64_t>(n, -1000000, 1000000));
        }
    }
    const EventPopupHistoryMap& read = EventPopupHistoryFileManager::diReadHistory();
    const EventPopupHistory* before = read.find(id);
    // The remembered count wins over the record's, which is only the starting value. With "times",
    // a record value of 3 and a remembered 2, the new entry holds 1.
    if (before) value = before->GetEventExposeValue();
    if (!type || !value) {
        eng::Log::warning("[EventPopup] event " + id +
                          ": \"expose\" lacks its type or value; the answer is not remembered");
        return;
    }
    // The delay sets the earliest next showing, counted from the answer. "times" uses up one
    // showing whichever button was pressed; "until_ok" drops to 0 on OK and keeps its count on
    // close; "period" keeps the count and waits three hours, so an answer at 20261224200000 gives
    // 20261224230000. Another type keeps the count with no delay.
    long delay = 0;
    int next = *value;
    if (*type == "times") {
        delay = 3600;
        next = *value - 1;
    } else if (*type == "until_ok") {
        delay = 3600;
        next = isOK ? 0 : *value;
    } else if (*type == "period") {
        delay = 3 * 3600;
    }
    std::vector<EventPopupHistory> list;
    list.emplace_back(id, EventPopupTime::format(EventPopupTime::addSeconds(now, delay)), next);
    // Every other event of the list keeps its entry, so its count goes on where it was.
    for (const json& record : joOrignEventList) {
        if (!record.is_object() || !record.contains("event_id")) continue;
        std::optional<std::string> other = eventPopupScalarText(record["event_id"]);
        // The answered event is left out because its old entry, added later in the list, would
        // replace the new one when merged.
        if (!other || *other == id) continue;
        bool listed = false;
        for (const auto& h : list) listed = listed || h.GetEventID() == *other;
        if (listed) continue;
        if (const EventPopupHistory* h = read.find(*other)) list.push_back(*h);
    }
    EventPopupHistoryFileManager::CreateSaveHistoryList(list);
    EventPopupHistoryFileManager::SaveEventHistoryFile();
    eng::Trace::record("event_popup", {{"event", "history"}, {"id", id}, {"expose_value", next}});
}

void EventPopupModule::OnClickPopupBtnCustom(bool isOK) {
    // Only a close is signalled here; an OK has already been dealt with by OnClickPopupBtnDefault.
    if (!isOK) onCustomCloseButtonClick().invoke();
}

void EventPopupModule::resetForTests() {
    selfURLScheme.clear();
    stIsAuthorized = false;
    stIsDetectAppInstalled = false;
    // The event outlives any module object, so listeners added by one test would still be called
    // in the next.
    onCustomCloseButtonClick().clear();
}

}  // namespace Kestrova::Util
