#pragma once
// The frame service: what engine modules and game code need of the running frame loop, without
// depending on the composition root (engine/app/Engine.h) that opens the window, sound, network
// and automation and wires the modules together. Exactly one service runs at a time (the engine);
// current() is null before it is created and after it is gone. Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

#include "engine/core/Math.h"

namespace eng {

class World;
class RoutineScheduler;
class SceneObject;
class DrawList;

// Points of the frame at which systems run (see engine/app/Engine.h for the whole frame).
enum class Phase { PreUpdate, Physics, Layout, EndOfFrame };

class Frame {
public:
    static Frame* current();

    // Within a phase, systems run by `order` (lower first), then in the order they were added.
    virtual int addSystem(Phase phase, std::function<void()> fn, int order = 0) = 0;
    virtual void removeSystem(int id) = 0;

    virtual uint64_t frame() const = 0;
    virtual bool headless() const = 0;
    // True while the engine is being destroyed (its objects' onDestroy runs): services skip
    // callbacks into game code that would only serve a world that is going away.
    virtual bool shuttingDown() const = 0;
    virtual std::mt19937_64& random() = 0;
    virtual World& world() = 0;
    virtual RoutineScheduler& routines() = 0;

    // What the last frame drew, sorted back to front.
    virtual const DrawList& lastDrawList() const = 0;
    // Screen-space pixel rectangle (origin top-left, y down) of an object: its UI rectangle or what
    // its components drew in the last frame. Empty when it has neither.
    virtual std::optional<Rect> screenRectOf(const SceneObject* obj) const = 0;
    // The transform (the object's world units -> draw pixels) of the draw layer the object was
    // visited under in the last frame. Empty when the object was not visited.
    virtual std::optional<Affine> drawLayerOf(const SceneObject* obj) const = 0;

    // Driving the loop (automation, tools).
    virtual void step() = 0;
    virtual void quit(int exitCode = 0) = 0;
    virtual bool quitRequested() const = 0;
    virtual int frameLimit() const = 0;  // quit after this many frames; -1: none
    // The window loop's frame rate from the next frame on (headless runs ignore it).
    virtual void setTargetFrameRate(int fps) = 0;
    // Rasterizes the last collected frame and saves it as PNG.
    virtual bool capture(const std::filesystem::path& file) = 0;

    // A window loop that sleeps while nothing on screen changes: stayAwake() keeps it at its full
    // frame rate through the next frame (a playing video between two of its pictures); wake()
    // ends a sleep at once, from any thread, and is safe without a running service.
    virtual void stayAwake() {}
    static void wake();
    // The engine's way to end its sleep (any thread); null: nothing sleeps.
    static void setWaker(void (*waker)());

protected:
    Frame();
    virtual ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
};

// Random numbers of the running frame service (seeded by --seed); fixed values without one.
class Random {
public:
    static float range(float minInclusive, float maxInclusive);
    static int range(int minInclusive, int maxExclusive);
    static float value();  // 0..1
};

}  // namespace eng
