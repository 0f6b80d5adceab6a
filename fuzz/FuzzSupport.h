#pragma once
// Shared by the fuzz targets: a scratch folder of the process and a headless engine over it.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "fuzz/Scratch.h"

namespace fuzz {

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
