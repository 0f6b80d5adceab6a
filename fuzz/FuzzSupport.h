#pragma once
// Shared by the fuzz targets: a scratch folder of the process and a headless engine over it.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"

namespace fuzz {

// A folder of this process under the system's temporary folder, removed at exit.
inline const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "pp-fuzz-XXXXXX").string();
        if (!::mkdtemp(t.data())) std::abort();
        static std::filesystem::path kept = t;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(kept, ec);
        });
        return kept;
    }();
    return dir;
}

// One headless engine for the whole run (its resources and data below scratch()).
inline eng::Engine& engine(int automationPort = -1) {
    static std::unique_ptr<eng::Engine> e = [automationPort] {
        eng::Log::setEcho(false);
        eng::EngineConfig cfg;
        cfg.headless = true;
        cfg.quietLog = true;
        cfg.seed = 1;
        cfg.dataDir = scratch() / "data";
        cfg.resourceRoots = {scratch() / "resources"};
        cfg.captureDir = scratch() / "captures";
        cfg.automationPort = automationPort;
        std::filesystem::create_directories(cfg.resourceRoots[0]);
        std::filesystem::create_directories(cfg.captureDir);
        auto made = std::make_unique<eng::Engine>(cfg);
        if (!made->init()) std::abort();
        return made;
    }();
    return *e;
}

}  // namespace fuzz
