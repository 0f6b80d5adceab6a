/*
 * Keeps the showings of events in one JSON file, with one map in memory for what was read and
 * another for what is to be written. The first call of diReadHistory loads the file, passing each
 * list entry through ConvertingHistoryFromJObject, and later calls answer from memory. Writing
 * takes two steps in order: CreateSaveHistoryList merges entries into the save map, then
 * SaveEventHistoryFile writes that map alone as the whole file. An entry held only by the read map
 * therefore drops out of the file unless the caller hands it over first.
 */
#include "game/eventpopup/EventPopupHistory.h"

#include <cmath>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "game/eventpopup/EventPopupInfo.h"
#include "game/patcher/KVPatcherLocalFileManager.h"

namespace Kestrova::Util {

using nlohmann::json;

EventPopupHistoryMap EventPopupHistoryFileManager::_diSaveHistory;
std::optional<EventPopupHistoryMap> EventPopupHistoryFileManager::_diReadHistory;

namespace {
// A history of a few hundred events is a few kilobytes; anything far larger is not ours.
constexpr std::int64_t kMaxFileBytes = 1024 * 1024;

void setAside(const std::filesystem::path& path, const std::string& why) {
    std::filesystem::path aside = path;
    aside += ".corrupt";
    std::error_code ec;
    // The error_code overload keeps a failed rename from throwing into the reader, which has
    // already emptied its map.
    std::filesystem::rename(path, aside, ec);
    eng::Log::warning("[EventPopup] " + path.string() + " " + why + "; set aside as " + aside.string() +
                      ", the history starts empty");
}
}  // namespace

// The pointer leads into the vector, so a later put, clear or reread can leave it dangling; use it
// before changing the map.
const EventPopupHistory* EventPopupHistoryMap::find(const std::string& id) const {
    for (const auto& e : entries_)
        if (e.eventId == id) return &e;
    return nullptr;
}

void EventPopupHistoryMap::put(EventPopupHistory entry) {
    for (auto& e : entries_)
        if (e.eventId == entry.eventId) {
            e = std::move(entry);
            return;
        }
    entries_.push_back(std::move(entry));
}

std::filesystem::path EventPopupHistoryFileManager::localFolderPath() {
    return Patcher::KVPatcherLocalFileManager::localFolderPath();
}

const EventPopupHistoryMap& EventPopupHistoryFileManager::diReadHistory() {
    if (!_diReadHistory) {
        // Creating the map before the read means a missing file still counts as read: later calls
        // return the empty map without going to the disk again.
        _diReadHistory.emplace();
        ReadEventHistoryFile();
    }
    return *_diReadHistory;
}

std::optional<EventPopupHistory> EventPopupHistoryFileManager::ConvertingHistoryFromJObject(const json& jObject) {
    auto fail = [](const std::string& why) -> std::optional<EventPopupHistory> {
        eng::Log::warning("[EventPopup] Make event history exception : " + why);
        return std::nullopt;
    };
    if (!jObject.is_object()) return fail("an entry is not an object");
    auto id = jObject.find("event_id");
    if (id == jObject.end()) return fail("no \"event_id\"");
    // Ids are compared as text, so an entry with the number 7 and one with "7" belong to the same
    // event.
    std::optional<std::string> idText = eventPopupScalarText(*id);
    if (!idText) return fail("\"event_id\" is not a scalar");
    auto next = jObject.find("next_time");
    if (next == jObject.end() || !next->is_string()) return fail("\"next_time\" of " + *idText + " is not a text");
    auto value = jObject.find("expose_value");
    if (value == jObject.end() || !value->is_number())
        return fail("\"expose_value\" of " + *idText + " is not a number");
    double v = value->get<double>();
    // The test comes before the cast because converting a double outside the range of int is
    // undefined. 2.0 passes and becomes 2, while 2.5 is refused.
    if (!std::isfinite(v) || v != std::floor(v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return fail("\"expose_value\" of " + *idText + " is not a whole number");
    return EventPopupHistory(*idText, next->get<std::string>(), static_cast<int>(v));
}

bool EventPopupHistoryFileManager::ReadEventHistoryFile() {
    std::filesystem::path path = historyFilePath();
    if (!_diReadHistory) _diReadHistory.emplace();
    if (!eng::Files::exists(path)) return false;
    std::optional<std::string> text = eng::Files::readText(path, kMaxFileBytes);
    // With exceptions switched off, bad JSON gives a discarded value, which is not an object; an
    // unreadable file is given the same value, so both end in the branch that sets the file aside.
    json root = text ? json::parse(*text, nullptr, false) : json(json::value_t::discarded);
    auto list = root.is_object() ? root.find("event_history") : root.end();
    if (!root.is_object() || list == root.end() || !list->is_array()) {
        _diReadHistory->clear();
        setAside(path, text ? "does not hold an \"event_history\" list" : "cannot be read");
        return false;
    }
    _diReadHistory->clear();
    for (const auto& item : *list)
        if (auto entry = ConvertingHistoryFromJObject(item)) _diReadHistory->put(std::move(*entry));
    return true;
}

bool EventPopupHistoryFileManager::CreateSaveHistoryList(const std::vector<EventPopupHistory>& lstHistorys) {
    for (const auto& h : lstHistorys) _diSaveHistory.put(h);
    return !lstHistorys.empty();
}

std::string EventPopupHistoryFileManager::Serialize(const std::vector<EventPopupHistory>& entries) {
    // The ordered variant writes the keys as inserted, event_id first; the plain json type would
    // sort them by name.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& e : entries)
        list.push_back({{"event_id", e.eventId}, {"next_time", e.nextTime}, {"expose_value", e.exposeValue}});
    nlohmann::ordered_json root;
    root["event_history"] = std::move(list);
    return root.dump(2) + "\n";
}

bool EventPopupHistoryFileManager::SaveEventHistoryFile() {
    std::filesystem::path path = historyFilePath();
    if (!eng::Files::writeAtomic(path, Serialize(_diSaveHistory.entries()))) {
        eng::Log::warning("[EventPopup] cannot write " + path.string() + "; the answer is not remembered");
        return false;
    }
    return true;
}

void EventPopupHistoryFileManager::resetForTests() {
    _diSaveHistory.clear();
    _diReadHistory.reset();
}

}  // namespace Kestrova::Util
