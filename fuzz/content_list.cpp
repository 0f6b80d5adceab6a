// The content list: any bytes parsed into download records, or refused whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/patcher/KVPatcherDataParsor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    using namespace Kestrova::Util::Patcher;
    auto records = KVPatcherDataParsor::ParseContentList(std::string(reinterpret_cast<const char*>(data), size));
    size_t text = 0;
    if (records)
        for (const auto& r : *records) text += r.contentsLanguage.size() + r.checksum.size() + r.downloadURL.size();
    return text > size ? -1 : 0;  // every text of a record came from the input
}
