// The event history file: any bytes as "event_history.json" read back (a file that does not parse
// is set aside), then written out again and read once more, which must give the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz/FuzzSupport.h"
#include "game/eventpopup/EventPopupHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    using Kestrova::Util::EventPopupHistoryFileManager;
    const std::filesystem::path file = EventPopupHistoryFileManager::historyFilePath();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    EventPopupHistoryFileManager::resetForTests();
    EventPopupHistoryFileManager::ReadEventHistoryFile();
    const auto first = EventPopupHistoryFileManager::diReadHistory().entries();
    std::string again = EventPopupHistoryFileManager::Serialize(first);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << again;
    }
    EventPopupHistoryFileManager::resetForTests();
    EventPopupHistoryFileManager::ReadEventHistoryFile();
    const auto& second = EventPopupHistoryFileManager::diReadHistory().entries();
    if (second.size() != first.size()) std::abort();  // what was kept must survive a save
    for (size_t i = 0; i < first.size(); ++i)
        if (second[i].eventId != first[i].eventId || second[i].nextTime != first[i].nextTime ||
            second[i].exposeValue != first[i].exposeValue)
            std::abort();
    std::filesystem::remove(file.string() + ".corrupt", ec);
    return 0;
}
