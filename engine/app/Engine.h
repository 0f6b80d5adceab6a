#pragma once
// The engine: owns the world, the routine scheduler, the backend (window or headless) and the
// frame loop. One engine exists at a time; tests create one per test.
//
// Every frame, in this order:
//   1. time (fixed 1/60 s headless, measured in a window), window events, input
//   2. systems of phase PreUpdate (network results, touch frameworks hooked by the game)
//   3. start() of new components, then update() of all
//   4. routines
//   5. systems of phase Physics (2D contacts: enter, stay, leave)
//   6. lateUpdate()
//   7. systems of phase Layout (UI layout)
//   8. deferred destruction, then a pending scene switch
//   9. draw list collection; in a window, the parts of the screen that differ from what it shows
//      are drawn again (nothing when nothing changed; what a steady full-screen dim covers is shown
//      as it was when the dim settled, see StillUnderVeil); headless, rasterized only for a capture
//  10. systems of phase EndOfFrame (automation)
//
// In a window the loop runs at the target frame rate while the screen changes. Once a few frames
// in a row changed nothing, it sleeps until an event arrives (input, window, Frame::wake()), the earliest
// routine that waits for a time is due, or kIdleTick has passed (kLongIdleTick once the screen
// has been still for a second; routines and updates that poll a condition see it that late at
// most). Where only idle motion moves, it waits for the idle clock's next tick. Headless frames are
// never skipped or slept through.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Frame.h"
#include "engine/core/Math.h"

namespace eng {

class World;
class RoutineScheduler;
class DrawList;
class Renderer;
class Automation;

struct EngineConfig {
    bool headless = true;
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::filesystem::path dataDir;  // empty: a private temporary folder of this process (tests)
    std::string firstScene;
    int frames = -1;                   // quit after this many frames (-1: run until quit)
    std::filesystem::path screenshot;  // capture the last frame here
    int automationPort = -1;
    std::filesystem::path captureDir;  // automation captures only below it (empty: the working folder)
    std::optional<uint64_t> seed;
    double fixedFrameTime = 1.0 / 60.0;                // headless
    int targetFrameRate = 60;                          // window; the limiter sleeps, it never spins
    std::vector<std::filesystem::path> resourceRoots;  // empty: built-in assets and generated tree
    bool quietLog = false;
};

// The composition root: the frame service of the running game.
class Engine final : public Frame {
public:
    explicit Engine(EngineConfig config);
    ~Engine() override;

    static Engine* instance();
    // With PP_STARTUP_TIMES set in the environment, logs "Start-up: <step> at N ms" (from the
    // process start, as the first-frame line): where a start's time goes. Nothing otherwise.
    static void markStartUp(const char* step);

    // Opens the backend. False (with a log line) when the window cannot be created.
    bool init();
    // Runs frames until quit() or the frame limit; returns the process exit code.
    int run();
    // Runs one frame / n frames at once (headless tests and automation).
    void step() override;
    void stepFrames(int n);
    void quit(int exitCode = 0) override;
    bool quitRequested() const override { return quit_; }
    // True while the engine is being destroyed (its objects' onDestroy runs): engine services skip
    // callbacks into game code that would only serve a world that is going away.
    bool shuttingDown() const override { return shuttingDown_; }

    // Rasterizes the last collected frame and saves it as PNG.
    bool capture(const std::filesystem::path& file) override;

    // Within a phase, systems run by `order` (lower first), then in the order they were added.
    int addSystem(Phase phase, std::function<void()> fn, int order = 0) override;
    void removeSystem(int id) override;

    const EngineConfig& config() const { return config_; }
    int frameLimit() const override { return config_.frames; }
    bool headless() const override { return config_.headless; }
    World& world() override;
    RoutineScheduler& routines() override;
    const DrawList& lastDrawList() const override;
    Renderer& renderer();
    uint64_t frame() const override { return frame_; }
    std::mt19937_64& random() override { return rng_; }
    // The automation channel; null unless config().automationPort >= 0 and it is listening.
    Automation* automation() const;

    // Screen-space pixel rectangle (origin top-left, y down) of an object: its UI rectangle or what
    // its components drew in the last frame. Empty when it has neither.
    std::optional<Rect> screenRectOf(const SceneObject* obj) const override;
    // The transform (the object's world units -> draw pixels) of the draw layer the object was
    // visited under in the last frame: its canvas's, or the main camera's. Empty when the object was
    // not visited (inactive, or created since).
    std::optional<Affine> drawLayerOf(const SceneObject* obj) const override;

    void setTargetFrameRate(int fps) override { config_.targetFrameRate = fps; }

    // Keeps the window loop at its full frame rate through the next frame (a playing video between
    // two of its frames). Main thread.
    void stayAwake() override { awake_ = true; }
    // Frames the window actually drew (all of it or parts) since start-up.
    uint64_t drawnFrames() const { return drawnFrames_; }
    // The longest sleep of an idle window loop, in milliseconds; kLongIdleTick once nothing was
    // drawn for kLongIdleAfter seconds (a still screen wakes half as often).
    static constexpr int kIdleTick = 50;
    static constexpr int kLongIdleTick = 100;
    static constexpr int kLongIdleAfter = 1;
    // In a window, the poses of looping animations (idle sways, pulsing glows) change this often
    // a second: slow repeating motions look the same, and a scene whose only motion is idle is
    // drawn a third as often (see Animator::setLoopPoseRate).
    static constexpr float kLoopPoseRate = 20;
    void setPaused(bool paused);
    void setFocused(bool focused);

private:
    void pumpWindowEvents();
    void collectDraw();
    void drawChanges();
    void sleepWhileIdle();
    static void wakeWindowLoop();
    void rasterize(const DrawList& list);
    static Color backgroundColor();
    void runSystems(Phase p);
    void toggleFullScreen(bool on);
    void openControllers();
    static void fullScreenHandler(bool on);

    EngineConfig config_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool quit_ = false;
    bool shuttingDown_ = false;
    int exitCode_ = 0;
    uint64_t frame_ = 0;
    uint64_t drawnFrames_ = 0;
    int stillFrames_ = 0;         // window frames in a row that drew nothing
    bool idlePacedDraw_ = false;  // the last window frame that drew wrote poses of the idle clock
    bool idleOnlyDraw_ = false;   // ... and what it drew lay where those poses are or were
    bool idleVerified_ = false;   // a still frame followed idle poses, and only idle poses drew since
    int idleSkips_ = 0;           // frames after a tick slept through since that still frame
    bool awake_ = false;
    bool inputThisFrame_ = false;  // this window frame took a touch, a click or a key
    std::mt19937_64 rng_;
};

}  // namespace eng
