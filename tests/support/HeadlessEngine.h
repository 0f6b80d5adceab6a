#pragma once
// A headless engine for one test, with its own temporary resource root and data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/Engine.h"
#include "engine/input/Input.h"

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    // Writes a file below the folder (parents created) and returns its path.
    std::filesystem::path write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path path_;
};

struct HeadlessOptions {
    int width = 1280, height = 720;
    bool builtInAssets = false;  // also search the game's assets and generated tree
    uint64_t seed = 1;
    std::filesystem::path dataDir;  // empty: a private temporary folder; else kept, as over relaunches
};

class HeadlessEngine {
public:
    explicit HeadlessEngine(HeadlessOptions options = {});
    ~HeadlessEngine();
    eng::Engine& engine() { return *engine_; }
    const TempDir& resources() const { return resources_; }
    const TempDir& data() const { return data_; }
    void step(int frames = 1) { engine_->stepFrames(frames); }
    // A key pressed in one frame and released in the next, then `framesAfter` - 1 more frames.
    void pressKey(eng::Key k, int framesAfter = 1) {
        eng::Input::injectKey(k, true);
        step();
        eng::Input::injectKey(k, false);
        step(framesAfter);
    }

private:
    TempDir resources_;
    TempDir data_;
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace testsupport
