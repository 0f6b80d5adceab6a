// The preferences reader: any bytes as prefs.json must load (keeping what is sound) and answer
// every getter without a crash. Saving (which syncs to disk) is left to the tests: with it a run
// manages only a few hundred inputs a second.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "engine/data/Preferences.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Log::setEcho(false);
    namespace fs = std::filesystem;
    // The reader keeps only its last few set-aside copies, so the folder stays small by itself.
    static const fs::path dir = [] {
        fs::path d = fuzz::scratch() / "prefs";
        fs::create_directories(d);
        return d;
    }();
    const fs::path file = dir / eng::Preferences::kFileName;
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    eng::Preferences prefs(file);
    (void)prefs.getInt("sound");
    (void)prefs.getFloat("volume");
    (void)prefs.getString("language");
    prefs.setFloat("volume", 0.5f);
    (void)prefs.hasKey("volume");
    return 0;
}
