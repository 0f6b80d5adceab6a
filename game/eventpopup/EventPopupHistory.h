#pragma once
// The exposure history: per event, the earliest local time it may be shown again and how many
// showings are left. One JSON file, "my_app_data/event_history.json":
//
//   {"event_history": [{"event_id": "7", "next_time": "20261224190000", "expose_value": 2}, ...]}
//
// Reading never fails the caller: a file that does not parse (or has no "event_history" array) is
// set aside as "event_history.json.corrupt" (logged) and reads as an empty history; an entry that
// is not an object, has no "event_id" or has fields of the wrong type is skipped (logged); of two
// entries with the same id the later one wins. Writing replaces the file atomically. Main thread.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Kestrova::Util {

class EventPopupHistory {
public:
    EventPopupHistory(std::string eventId, std::string nextTime, int exposeValue)
        : eventId(std::move(eventId)), nextTime(std::move(nextTime)), exposeValue(exposeValue) {}

    const std::string& GetEventID() const { return eventId; }
    const std::string& GetEventNextTime() const { return nextTime; }
    int GetEventExposeValue() const { return exposeValue; }

    std::string eventId;
    std::string nextTime;  // "yyyyMMddHHmmss", local time
    int exposeValue = 0;   // showings left ("times", "until_ok")
};

// Entries by event id, in the order they were first added.
class EventPopupHistoryMap {
public:
    const EventPopupHistory* find(const std::string& id) const;
    // Replaces the entry with the same id in place, or appends.
    void put(EventPopupHistory entry);
    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    const std::vector<EventPopupHistory>& entries() const { return entries_; }

private:
    std::vector<EventPopupHistory> entries_;
};

class EventPopupHistoryFileManager {
public:
    static constexpr const char* fileName = "event_history.json";

    // The app's data folder "my_app_data" (the patcher's folder).
    static std::filesystem::path localFolderPath();
    static std::filesystem::path historyFilePath() { return localFolderPath() / fileName; }

    // The entries last read; read from the file on first use.
    static const EventPopupHistoryMap& diReadHistory();
    // Refills the read map from the file; false when there is no usable file (the map is then
    // left as it was when the file is missing, emptied when it was set aside).
    static bool ReadEventHistoryFile();
    // One file entry; none (logged as "Make event history exception : ...") when a field is
    // missing or of the wrong type.
    static std::optional<EventPopupHistory> ConvertingHistoryFromJObject(const nlohmann::json& jObject);
    // Merges the entries into the save map (same id: replaced). True when anything was given.
    static bool CreateSaveHistoryList(const std::vector<EventPopupHistory>& lstHistorys);
    // Writes the save map as the whole file; false (logged) when the disk refuses.
    static bool SaveEventHistoryFile();

    // The file's text for these entries.
    static std::string Serialize(const std::vector<EventPopupHistory>& entries);
    static void resetForTests();

private:
    static EventPopupHistoryMap _diSaveHistory;
    static std::optional<EventPopupHistoryMap> _diReadHistory;
};

}  // namespace Kestrova::Util
