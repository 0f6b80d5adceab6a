// The version file: any bytes parsed member by member into the run's patch data, and the app
// version it names compared with ours (as the update check does).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/patcher/KVPatchDataContainer.h"
#include "game/patcher/KVPatcherDataParsor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    using namespace Kestrova::Util::Patcher;
    KVPatchDataContainer::Reset();
    KVPatcherDataParsor parsor;
    if (parsor.ParseVersionFile(std::string(reinterpret_cast<const char*>(data), size))) {
        const auto& info = *KVPatchDataContainer::joAppInfo();
        if (auto v = info.find("version"); v != info.end() && v->is_string())
            (void)KVPatcherDataParsor::majorVersion(v->get<std::string>());
    }
    KVPatchDataContainer::Reset();
    return 0;
}
