#pragma once
// Sends event logs to the log server: one POST per send of the form body "data=" + an indented
// JSON object (the user data, then "log": one entry per event), not URL-encoded, to the settings'
// logServerUrl. Callers start a send as a routine and never wait for it:
//
//   KVApplication::Instance()->startRoutine(KVLogSender::SendEventLog("start_app", EventData::object()));
//
// A send counts as delivered only on an answer of status 200 that is not an HTML page (a captive
// portal's page is not the log server). Every event carries an id made on this device, its log
// entry's "log_id" (beside the event's own parameters, such as an event popup answer's
// "event_id"), so a server that keeps each id once counts a resend once.
// Undelivered events wait in "my_app_data/send_failed_event.json" and go out after the new events
// of the next send:
//
// - A send writes its new events to the file before its request leaves, and takes events out only
//   when the server has taken them: a game killed at any moment keeps every event not yet taken.
//   Events a running send carries are not taken by another send, so concurrent sends neither lose
//   nor double them.
// - A request refused as too large (status 413) is sent again as its two halves, in order, down to
//   single events; one event refused on its own stays in the file, and no refusal of size drops one.
// - The file is written atomically (a kill at any moment leaves the old or the new file); a file
//   that does not parse is set aside ("send_failed_event.json.corrupt") with a warning; it keeps at
//   most kMaxStoredEvents events, the oldest dropped first.
// - A log server address that is not on this machine is always sent over https.
// - With the settings' MuteEventLog nothing is sent and nothing stored.
// - While the consent gate keeps the event log shut (ConsentGate: the consent screen could not be
//   shown), the events only wait in the file; the first send after the consent carries them.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "game/telemetry/KVEventLog.h"

namespace Kestrova::Util {

class KVLogSender {
public:
    static constexpr const char* failedEventLogListFile = "send_failed_event.json";
    static constexpr size_t kMaxStoredEvents = 1000;
    // The longest answer of the log server taken in (it answers "OK").
    static constexpr std::int64_t kMaxAnswerBytes = 64 * 1024;
    // The web layer's limits for one send (tests shorten them).
    static inline double connectSeconds = 5;
    static inline double totalSeconds = 15;
    static constexpr const char* kInstallIdKey = "kv_install_id";

    static eng::Routine SendEventLog(std::string eventName, EventData data);
    static eng::Routine SendEventLog(KVEventLog eventLog);
    static eng::Routine SendEventLog(std::vector<KVEventLog> eventLogList);
    static void SetUserData();
    // Draws a new random install id, stores it and hands it to the hosted kit; the stored push
    // token of the old id is dropped, so the next start registers afresh. Returns the new id.
    static std::string ResetInstallId();

    // The log server address after the https rule.
    static std::string url();
    static std::filesystem::path failedFile();
    // The request body for these events with the gathered user data.
    static std::string BuildBody(const std::vector<KVEventLog>& events);
    // The events stored now, in order (an unreadable file reads as none).
    static std::vector<KVEventLog> ReadFailedLog();

    static inline bool isUserDataSetted = false;
    static inline std::string cms_id, lang, country;
    static inline int32_t timezone = 0;
    static inline std::string os, os_ver, id, device, variant, app_id, app_ver;

    static void resetForTests();

private:
    friend struct SendGuard;
    static void SaveFailedLog(const std::vector<KVEventLog>& eventLogList);
};

}  // namespace Kestrova::Util
