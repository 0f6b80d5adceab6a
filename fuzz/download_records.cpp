// Download records: any bytes as a content list, and for every record the checks and the file
// names a download would give it. A name may never hold a "/" or "..", whatever the server wrote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/download/DownloadFiles.h"
#include "game/patcher/KVPatcherDataParsor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    using namespace Kestrova::Util;
    auto records =
        Patcher::KVPatcherDataParsor::ParseContentList(std::string(reinterpret_cast<const char*>(data), size));
    if (!records) return 0;
    for (const auto& r : *records) {
        std::string ext = dlc::extensionOf(r.downloadURL);
        if (ext.find('/') != std::string::npos || ext.find("..") != std::string::npos) std::abort();
        if (!dlc::validLanguage(r.contentsLanguage) || !dlc::validChecksum(r.checksum)) continue;
        std::string name = std::to_string(r.nID) + "_" + r.contentsLanguage + ext;
        std::string marker = std::to_string(r.nID) + "_" + r.contentsLanguage + "_" + r.checksum + "_.bin";
        for (const std::string& n : {name, marker})
            if (n.find('/') != std::string::npos || n.find("..") != std::string::npos) std::abort();
        (void)dlc::isSha256(r.checksum);
    }
    return 0;
}
