// The file of undelivered events: any bytes as "my_app_data/send_failed_event.json" read back as a
// list of events (a file that is not a list is set aside), and the send body built from them.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "engine/data/Files.h"
#include "fuzz/FuzzSupport.h"
#include "game/telemetry/KVLogSender.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    using Kestrova::Util::KVLogSender;
    const std::filesystem::path file = KVLogSender::failedFile();
    static const bool made = [&] {
        std::filesystem::create_directories(file.parent_path());
        return true;
    }();
    (void)made;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto events = KVLogSender::ReadFailedLog();
    (void)KVLogSender::BuildBody(events);
    // A file set aside is replaced by the next input; the aside copy must not pile up.
    std::error_code ec;
    std::filesystem::remove(file.string() + ".corrupt", ec);
    return 0;
}
