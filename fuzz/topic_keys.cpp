// Push topics: the stored topic keys ("kv_topic_count", "kv_topic_01", ...) of any preferences
// file read back, and the topic list built for any language and country text. The input is a
// language line, a country line, then the preferences file.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/data/Preferences.h"
#include "fuzz/FuzzSupport.h"
#include "game/telemetry/KVFCMTopicsRegister.h"

namespace {

std::string line(std::string& rest) {
    size_t at = rest.find('\n');
    std::string first = rest.substr(0, at);
    rest = at == std::string::npos ? std::string() : rest.substr(at + 1);
    return first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    using Kestrova::Util::KVFCMTopicsRegister;
    std::string rest(reinterpret_cast<const char*>(data), size);
    std::string language = line(rest);
    std::string country = line(rest);
    static const std::filesystem::path dir = [] {
        auto d = fuzz::scratch() / "topics";
        std::filesystem::create_directories(d);
        return d;
    }();
    {
        std::ofstream out(dir / eng::Preferences::kFileName, std::ios::binary | std::ios::trunc);
        out.write(rest.data(), static_cast<std::streamsize>(rest.size()));
    }
    eng::Preferences::openShared(dir);
    (void)KVFCMTopicsRegister::StoredTopics();
    (void)KVFCMTopicsRegister::BuildTopics(language, country, int64_t(size) * 977 - 50000, "com.example.app");
    return 0;
}
