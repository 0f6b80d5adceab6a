/*
 * Builds an engine configuration around throwaway folders, starts the engine on it, and undoes
 * everything by scope: the engine goes first, then the temporary folders it was given.
 */
#include "tests/support/HeadlessEngine.h"

#include <atomic>
#include <fstream>
#include <random>

#include <unistd.h>

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    // The process id keeps parallel test processes apart and the counter keeps folders within one
    // process apart; the random part avoids a folder left by an earlier process with the same id.
    path_ = fs::temp_directory_path() / ("pp-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                                         "-" + std::to_string(rd() % 100000));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path TempDir::write(const std::string& relative, const std::string& content) const {
    fs::path p = path_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

HeadlessEngine::HeadlessEngine(HeadlessOptions o) {
    eng::EngineConfig cfg;
    cfg.headless = true;
    cfg.quietLog = true;
    cfg.width = o.width;
    cfg.height = o.height;
    cfg.seed = o.seed;
    cfg.dataDir = o.dataDir.empty() ? data_.path() : o.dataDir;
    cfg.resourceRoots = {resources_.path()};
    if (o.builtInAssets) {
        cfg.resourceRoots.push_back(PP_SOURCE_ASSETS_DIR);
        cfg.resourceRoots.push_back(PP_GEN_ASSETS_DIR);
    }
    engine_ = std::make_unique<eng::Engine>(cfg);
    engine_->init();
}

HeadlessEngine::~HeadlessEngine() { engine_.reset(); }

}  // namespace testsupport
