// The app's settings asset: any bytes as the resource "KVSettingAppInfo" read into settings
// (members of the wrong type keep their defaults), and every accessor derived from them answers.
// The bytes are parsed as the resource layer parses a text asset; going through a file each time
// would cost nine tenths of the run.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/patcher/KVPatcherDataParsor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    using namespace Kestrova::Util;
    using EngineEditor::KVSettingAppInfomation;
    const char* text = reinterpret_cast<const char*>(data);
    KVSettingAppInfomation::Reset();
    KVSettingAppInfomation::Override(
        EngineEditor::KVProjectAppSettings::fromJson(nlohmann::json::parse(text, text + size, nullptr, false)));
    (void)KVSettingAppInfomation::GetAppId();
    (void)KVSettingAppInfomation::GetstoreId();
    (void)KVSettingAppInfomation::GetPatcherUrl();
    (void)Patcher::KVPatcherDataParsor::storeLink();
    return 0;
}
