#include "engine/app/Engine.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/automation/Automation.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Weak.h"
#include "engine/core/World.h"
#include "engine/data/Files.h"
#include "engine/data/Preferences.h"
#include "engine/input/Input.h"
#include "engine/net/NetworkThread.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/FrameDiff.h"
#include "engine/render/FullScreen.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/StillUnderVeil.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Focus.h"

namespace eng {

namespace {
Engine* gEngine = nullptr;

// The event that ends the window loop's sleep (registered once, on the main thread at init).
Uint32 wakeEventType() {
    static Uint32 type = SDL_RegisterEvents(1);
    return type;
}

// Start-up timing: milliseconds since the process was created (fork), from its start time in
// /proc/self/stat (clock ticks since boot) against CLOCK_BOOTTIME; the same clock, so the figure
// includes loading the executable and its libraries. Resolution is one clock tick (10 ms on
// usual kernels). Without /proc: milliseconds since static initialisation.
double processAgeMs() {
    if (FILE* f = std::fopen("/proc/self/stat", "r")) {
        char buf[1024];
        size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        buf[n] = '\0';
        // Field 22 (starttime); the command name (field 2) may hold spaces, so count after its ')'.
        const char* p = std::strrchr(buf, ')');
        long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
        timespec now{};
        if (p && ticksPerSecond > 0 && ::clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
            for (int field = 2; field < 22 && p; ++field) p = std::strchr(p + 1, ' ');
            if (p) {
                unsigned long long start = std::strtoull(p + 1, nullptr, 10);
                double age = (now.tv_sec + now.tv_nsec * 1e-9 - static_cast<double>(start) / ticksPerSecond) * 1000.0;
                if (age >= 0) return age;
            }
        }
    }
    return Time::realtimeSinceStartup() * 1000.0;
}

// A touch, a click or a key (not a window's own events).
bool isInputEvent(Uint32 type) {
    switch (type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_KEYDOWN:
        case SDL_KEYUP: return true;
        default: return false;
    }
}
}  // namespace

struct Engine::Impl {
    std::unique_ptr<RoutineScheduler> routines;
    std::unique_ptr<World> world;
    DrawList drawList;
    Renderer renderer;
    SDL_Window* window = nullptr;
    std::unique_ptr<FullScreen> fullScreen;
    struct System {
        Phase phase;
        std::function<void()> fn;
        int order = 0;
    };
    std::map<int, System> systems;
    int nextSystem = 1;
    bool sdlVideo = false;
    bool sdlPads = false;
    bool drawnOnce = false;
    bool paused = false, focused = true;
    std::map<const SceneObject*, Rect> drawnBounds;
    std::map<const SceneObject*, Affine> layerOf;
    FrameDiff frameDiff;
    StillUnderVeil stillUnderVeil;  // window frames: what a steady dim covers holds still
    bool partialRedraw = false;     // the window's renderer keeps its pixels between frames
    std::chrono::steady_clock::time_point lastFrame;
    std::chrono::steady_clock::time_point lastDrawn;  // the last window frame that drew
    std::vector<Rect> idleShown;             // where idle-posed objects were drawn in the last frame that posed them
    std::unique_ptr<Automation> automation;  // automation: off unless config_.automationPort >= 0
};

Engine::Engine(EngineConfig config) : config_(std::move(config)), impl_(std::make_unique<Impl>()) {
    gEngine = this;
    // Pictures pass through large temporary buffers (a decoded PNG, its conversion, a scaled copy).
    // A fixed threshold keeps every such buffer in its own mapping, returned to the system when
    // freed; glibc's moving threshold would otherwise keep them in the heap for good.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    rng_.seed(config_.seed ? *config_.seed : std::random_device{}());
    Time::reset();
    Input::reset();
    SceneManager::reset();
    Fields::resetWarnings();
    Statics::resetAll();  // the game's statics (and any other that joined) start over with this engine
    Trace::captureLog();
    if (config_.quietLog) Log::setEcho(false);
    impl_->routines = std::make_unique<RoutineScheduler>();
    impl_->world = std::make_unique<World>();
    std::vector<std::filesystem::path> roots = config_.resourceRoots;
    if (roots.empty()) roots = {PP_SOURCE_ASSETS_DIR, PP_GEN_ASSETS_DIR};
    Resources::setRoots(roots);
    Screen::setSize({static_cast<float>(config_.width), static_cast<float>(config_.height)});
}

Engine::~Engine() {
    shuttingDown_ = true;
    impl_->automation.reset();  // automation: answers already given are written, no new requests
    // Components first (their onDestroy may still use the engine), then the backend.
    impl_->world->destroyAll();
    NetworkThread::shutdown();
    Preferences::shared().save();
    impl_->routines->stopAll();
    impl_->world.reset();
    impl_->routines.reset();
    Audio::close();  // sound: after every source and player is gone
    impl_->drawList.reset(DrawLayer{});
    impl_->renderer = Renderer();
    Resources::clearCache();
    Texture::setReleasePixels(false);
    Animator::setLoopPoseRate(0);
    impl_->fullScreen.reset();
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    if (impl_->sdlPads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);  // closes the open controllers
    Screen::setFullScreenHandler(nullptr);
    Frame::setWaker(nullptr);
    if (gEngine == this) gEngine = nullptr;
}

Engine* Engine::instance() { return gEngine; }

void Engine::markStartUp(const char* step) {
    static const bool on = std::getenv("PP_STARTUP_TIMES") != nullptr;
    if (on) std::fprintf(stderr, "[log] Start-up: %s at %.1f ms\n", step, processAgeMs());
}

bool Engine::init() {
    if (config_.dataDir.empty()) {
        // Tests and tools: a private folder per process, so they never touch the user's data.
        std::error_code ec;
        config_.dataDir = std::filesystem::temp_directory_path(ec) / ("puzzle-parade-" + std::to_string(::getpid()));
    }
    DataFolder::setPath(config_.dataDir);
    DataFolder::keepPrivate(DataFolder::path());
    Preferences::openShared(DataFolder::path());
    addSystem(Phase::PreUpdate, [] { NetworkThread::pollMain(); });
    // Keyboard, controller and switch focus: after UI dispatch (-100), so a press this frame
    // hides the ring, and before the game's own input.
    addSystem(
        Phase::PreUpdate, [] { Focus::tick(); }, -90);
    markStartUp("preferences");
    if (TTF_WasInit() == 0) TTF_Init();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    if (config_.headless) {
        impl_->renderer = Renderer::headless(config_.width, config_.height);
    } else {
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
        Renderer::prepareWindow();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            Log::error(std::string("Cannot open a window: ") + SDL_GetError());
            return false;
        }
        // The resource tree is read on another thread while the window opens; the first scene
        // looks its files up in it. Not before the video subsystem is up: without a session bus,
        // its start forks a helper to launch one, and a fork while another thread holds an
        // allocator's lock leaves the child stuck (the sanitizers' allocator has no fork guard)
        // and this thread waiting for it.
        Resources::indexAhead();
        impl_->sdlVideo = true;
        markStartUp("video");
        wakeEventType();
        Frame::setWaker(&Engine::wakeWindowLoop);
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;  // full screen: once it is open
        impl_->window = SDL_CreateWindow("Puzzle Parade", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config_.width,
                                         config_.height, flags);
        if (!impl_->window) {
            Log::error(std::string("Cannot open a window: ") + SDL_GetError());
            return false;
        }
        SDL_SetWindowMinimumSize(impl_->window, 480, 270);
        impl_->renderer = Renderer::forWindow(impl_->window);
        if (!impl_->renderer.backend()) return false;  // logged
        impl_->partialRedraw = impl_->renderer.keepsPixels();
        Texture::setReleasePixels(true);
        Animator::setLoopPoseRate(kLoopPoseRate);
        impl_->fullScreen = std::make_unique<FullScreen>(impl_->window);
        Screen::setSize({static_cast<float>(impl_->renderer.width()), static_cast<float>(impl_->renderer.height())});
        Screen::setFullScreenHandler(&Engine::fullScreenHandler);
        if (config_.fullscreen) Screen::setFullScreen(true);
    }
    Audio::open(config_.headless);  // sound: the recorder headless, the mixer in a window
    markStartUp("window and sound");
    impl_->lastFrame = std::chrono::steady_clock::now();
    // automation: loopback only; a port that cannot be had fails start-up (scripts wait for it).
    if (config_.automationPort >= 0) {
        impl_->automation = std::make_unique<Automation>(*this);
        if (!impl_->automation->start(config_.automationPort, config_.captureDir)) {
            impl_->automation.reset();
            return false;
        }
    }
    markStartUp("engine ready");
    return true;
}

void Engine::openControllers() {
    // Optional: without the subsystem the game plays on without them. Opened once the first frame
    // is on the screen (it shows no controller); those present arrive as device-added events on
    // the next frame.
    if (!impl_->sdlVideo || impl_->sdlPads) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::warning(std::string("Game controllers unavailable: ") + SDL_GetError());
    else
        impl_->sdlPads = true;
}

void Engine::fullScreenHandler(bool on) {
    if (gEngine) gEngine->toggleFullScreen(on);
}

void Engine::toggleFullScreen(bool on) {
    if (impl_->fullScreen) impl_->fullScreen->set(on);
}

World& Engine::world() { return *impl_->world; }
RoutineScheduler& Engine::routines() { return *impl_->routines; }
const DrawList& Engine::lastDrawList() const { return impl_->drawList; }
Renderer& Engine::renderer() { return impl_->renderer; }
Automation* Engine::automation() const { return impl_->automation.get(); }

int Engine::addSystem(Phase phase, std::function<void()> fn, int order) {
    int id = impl_->nextSystem++;
    impl_->systems[id] = {phase, std::move(fn), order};
    return id;
}

void Engine::removeSystem(int id) { impl_->systems.erase(id); }

void Engine::runSystems(Phase p) {
    std::vector<std::pair<int, std::function<void()>>> fns;  // ids ascend: stable sort keeps addition order
    for (auto& [id, s] : impl_->systems)
        if (s.phase == p) fns.emplace_back(s.order, s.fn);
    std::stable_sort(fns.begin(), fns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& f : fns) f.second();
}

void Engine::quit(int exitCode) {
    quit_ = true;
    exitCode_ = exitCode;
}

void Engine::setPaused(bool paused) {
    if (paused == impl_->paused) return;
    impl_->paused = paused;
    if (paused) Preferences::shared().save();
    impl_->world->broadcastPause(paused);
}

void Engine::setFocused(bool focused) {
    if (focused == impl_->focused) return;
    impl_->focused = focused;
    impl_->world->broadcastFocus(focused);
}

void Engine::pumpWindowEvents() {
    inputThisFrame_ = false;
    if (!impl_->sdlVideo) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: quit(0); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED: setFocused(true); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: setFocused(false); break;
                    case SDL_WINDOWEVENT_MINIMIZED: setPaused(true); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN: setPaused(false); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        Screen::setSize({static_cast<float>(impl_->renderer.width()),
                                         static_cast<float>(impl_->renderer.height())});
                        impl_->frameDiff.invalidate();
                        break;
                    }
                    case SDL_WINDOWEVENT_EXPOSED: impl_->frameDiff.invalidate(); break;
                    default: break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND: setPaused(true); break;
            case SDL_APP_DIDENTERFOREGROUND: setPaused(false); break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                    Screen::setFullScreen(!(impl_->fullScreen && impl_->fullScreen->on()));
                }
                Input::handleEvent(e);
                break;
            default: Input::handleEvent(e); break;
        }
        if (isInputEvent(e.type)) inputThisFrame_ = true;
    }
    // A touch wakes the loop to its full pace: whatever answers it (a press's tween) starts now.
    if (inputThisFrame_) stillFrames_ = 0;
}

void Engine::step() {
    ++frame_;
    double dt = config_.fixedFrameTime;
    if (!config_.headless) {
        auto now = std::chrono::steady_clock::now();
        dt = std::chrono::duration<double>(now - impl_->lastFrame).count();
        impl_->lastFrame = now;
        dt = std::clamp(dt, 0.0, 0.1);  // a stall (window drag, breakpoint) is not a jump in game time
    }
    Time::beginFrame(dt);
    impl_->routines->beginFrame(Time::frameCount(), Time::time(), Time::unscaledTime());
    pumpWindowEvents();
    Input::beginFrame();
    runSystems(Phase::PreUpdate);
    SceneManager::tickAsync();
    impl_->world->runStartsAndUpdates();
    if (!impl_->drawnOnce) markStartUp("first frame: starts and updates done");
    impl_->routines->tick(Time::frameCount(), Time::time(), Time::unscaledTime());
    runSystems(Phase::Physics);
    impl_->world->runLateUpdates();
    runSystems(Phase::Layout);
    impl_->world->processDestroys(Time::time());
    SceneManager::endOfFrame();
    collectDraw();
    if (!impl_->drawnOnce) markStartUp("first frame: draw list collected");
    if (!config_.headless) {
        drawChanges();
        Texture::releaseIdlePixels(Time::realtimeSinceStartup());
    }
    if (!impl_->drawnOnce) {
        impl_->drawnOnce = true;
        Log::info("Start-up: first frame after " + std::to_string(static_cast<int>(processAgeMs())) + " ms");
        openControllers();
    }
    runSystems(Phase::EndOfFrame);
}

void Engine::stepFrames(int n) {
    for (int i = 0; i < n && !quit_; ++i) step();
}

namespace {
void visitDraw(SceneObject* o, DrawList& list, std::map<const SceneObject*, Rect>& bounds,
               std::map<const SceneObject*, Affine>& layerOf) {
    if (!o->activeSelf() || o->isDestroyed()) return;
    int pushed = 0;
    for (auto& c : o->components()) {
        if (c->engineState().destroyed || !c->enabled()) continue;
        DrawLayer l = list.layer();
        if (c->pushDrawLayer(l)) {
            list.pushLayer(l);
            ++pushed;
        }
    }
    layerOf[o] = list.layer().worldToDraw;
    for (auto& c : o->components()) {
        if (!c->isDrawable() || !c->enabled() || c->engineState().destroyed) continue;
        size_t before = list.items().size();
        c->draw(list);
        for (size_t i = before; i < list.items().size(); ++i) {
            Rect r = boundsOf(list.items()[i].quad, 4);
            auto it = bounds.find(o);
            if (it == bounds.end())
                bounds[o] = r;
            else
                it->second = unionOf(it->second, r);
        }
    }
    for (auto* k : o->children()) visitDraw(k, list, bounds, layerOf);
    for (int i = 0; i < pushed; ++i) list.popLayer();
}
}  // namespace

namespace {
// The bounds of what an object and everything below it drew in the last collected frame.
std::optional<Rect> drawnUnder(const SceneObject* o, const std::map<const SceneObject*, Rect>& bounds) {
    if (!o) return std::nullopt;
    std::optional<Rect> out;
    if (auto it = bounds.find(o); it != bounds.end()) out = it->second;
    for (const SceneObject* k : o->children())
        if (auto b = drawnUnder(k, bounds)) out = out ? unionOf(*out, *b) : *b;
    return out;
}

// The area lies within the rectangles it meets, taken together (two pixels of slack for
// rounding): what changed there is theirs alone.
bool heldBy(const Rect& area, const std::vector<Rect>& rects) {
    constexpr float kSlack = 2;
    std::optional<Rect> met;
    for (const Rect& r : rects)
        if (r.overlaps(area)) met = met ? unionOf(*met, r) : r;
    return met && area.x >= met->x - kSlack && area.y >= met->y - kSlack &&
           area.x + area.w <= met->x + met->w + kSlack && area.y + area.h <= met->y + met->h + kSlack;
}
}  // namespace

void Engine::collectDraw() {
    DrawLayer base;
    if (Camera* cam = Camera::main()) base.worldToDraw = cam->worldToDraw();
    impl_->drawList.reset(base);
    impl_->drawnBounds.clear();
    impl_->layerOf.clear();
    for (auto* r : impl_->world->roots()) visitDraw(r, impl_->drawList, impl_->drawnBounds, impl_->layerOf);
    impl_->drawList.sort();
}

void Engine::drawChanges() {
    Renderer& r = impl_->renderer;
    const DrawList& list = impl_->stillUnderVeil.shown(impl_->drawList, r.width(), r.height());
    std::vector<Rect> areas = impl_->frameDiff.update(list, r.width(), r.height());
    // Where the objects that wrote idle poses this frame are drawn now, and were on screen before.
    std::vector<Rect> idleNow;
    for (const Weak<SceneObject>& o : Animator::takeIdlePosed())
        if (auto b = drawnUnder(o.get(), impl_->drawnBounds)) idleNow.push_back(*b);
    const bool posed = !idleNow.empty();
    if (areas.empty()) {
        // Still right after a frame that drew idle poses: they were all that moved.
        if (++stillFrames_ == 1 && idlePacedDraw_) {
            idleVerified_ = true;
            idleSkips_ = 0;
        }
        return;
    }
    stillFrames_ = 0;
    idlePacedDraw_ = posed;
    idleOnlyDraw_ = posed && std::ranges::all_of(areas, [&](const Rect& a) {
                        return heldBy(a, idleNow) || heldBy(a, impl_->idleShown);
                    });
    if (!idleOnlyDraw_) idleVerified_ = false;
    if (posed) impl_->idleShown = std::move(idleNow);
    impl_->lastDrawn = std::chrono::steady_clock::now();
    ++drawnFrames_;
    if (impl_->partialRedraw) r.widenForExactCopies(list, areas);
    bool whole = !impl_->partialRedraw || (areas.size() == 1 && areas[0].x <= 0 && areas[0].y <= 0 &&
                                           areas[0].w >= r.width() && areas[0].h >= r.height());
    if (whole) {
        rasterize(list);
    } else {
        r.redrawAreas(list, areas, backgroundColor());
    }
    r.present();
}

void Engine::wakeWindowLoop() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    Uint32 type = wakeEventType();
    if (type == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

void Engine::sleepWhileIdle() {
    using clock = std::chrono::steady_clock;
    // A few still frames first: a change that comes every other frame (a slow video) keeps the pace.
    constexpr int kStillFramesBeforeSleep = 3;
    bool keepAwake = awake_;
    awake_ = false;
    // Only idle motion moves: nothing changes before the idle clock's next tick, so the loop waits
    // for it instead of running the frames between. So after a still frame that followed one that
    // drew idle poses; and right after a frame that drew only idle poses (every area it drew lies
    // where idle-posed objects are or were) once a still frame has shown that nothing else moves,
    // running the frame after a tick again every kIdleSkips ticks to see that it stays so (an
    // idle-posed object that also glides is found moving there). A frame that took a touch keeps
    // the full pace: what answers it may start in the next one.
    constexpr int kIdleSkips = 3;
    const bool skip = stillFrames_ == 0 && idleOnlyDraw_ && idleVerified_ && idleSkips_ < kIdleSkips;
    const bool idlePaced = !inputThisFrame_ && ((stillFrames_ >= 1 && idlePacedDraw_) || skip);
    if (keepAwake || (stillFrames_ < kStillFramesBeforeSleep && !idlePaced) || !impl_->sdlVideo) return;
    if (SceneManager::busy()) return;
    if (impl_->automation && impl_->automation->busy()) return;
    // Still for a while: what polls (an update's timer, a kit's answer) waits a little longer.
    const bool longStill = clock::now() - impl_->lastDrawn >= std::chrono::seconds(kLongIdleAfter);
    double wait = (longStill ? kLongIdleTick : kIdleTick) / 1000.0;
    if (stillFrames_ < kStillFramesBeforeSleep) {
        // Just past the tick (1 ms), measured from this frame's start, the clock's time.
        const double sinceFrame = std::chrono::duration<double>(clock::now() - impl_->lastFrame).count();
        if (auto next = Animator::secondsToNextIdlePose(Time::unscaledTime())) wait = *next - sinceFrame + 0.001;
    }
    if (auto due = impl_->routines->secondsToNextTimedWait()) wait = std::min(wait, *due);
    int ms = static_cast<int>(wait * 1000.0);
    if (ms <= 0) return;
    if (stillFrames_ == 0) ++idleSkips_;
    SDL_WaitEventTimeout(nullptr, ms);
}

Color Engine::backgroundColor() {
    Color bg{0, 0, 0, 1};
    if (Camera* cam = Camera::main()) bg = cam->backgroundColor;
    return bg;
}

void Engine::rasterize(const DrawList& list) {
    impl_->renderer.clear(backgroundColor());
    impl_->renderer.drawItems(list);
}

bool Engine::capture(const std::filesystem::path& file) {
    rasterize(impl_->drawList);
    return impl_->renderer.capture(file);
}

std::optional<Rect> Engine::screenRectOf(const SceneObject* obj) const {
    if (!obj) return std::nullopt;
    if (obj->hasRect()) {
        // Through the layer the object was drawn under in the last frame (its canvas), else the camera.
        Affine toDraw;
        if (auto it = impl_->layerOf.find(obj); it != impl_->layerOf.end())
            toDraw = it->second;
        else if (Camera* cam = Camera::main())
            toDraw = cam->worldToDraw();
        Vec2 wc[4];
        obj->worldCorners(wc);
        return boundsOf(wc, 4, toDraw);
    }
    auto it = impl_->drawnBounds.find(obj);
    if (it != impl_->drawnBounds.end()) return it->second;
    return std::nullopt;
}

std::optional<Affine> Engine::drawLayerOf(const SceneObject* obj) const {
    if (auto it = impl_->layerOf.find(obj); it != impl_->layerOf.end()) return it->second;
    return std::nullopt;
}

int Engine::run() {
    using clock = std::chrono::steady_clock;
    // automation: headless, frames advance only through requests; returns once the game quits.
    if (impl_->automation && config_.headless) impl_->automation->driveHeadless();
    while (!quit_) {
        auto start = clock::now();
        uint64_t drawnBefore = drawnFrames_;
        step();
        if (config_.frames >= 0 && static_cast<int>(frame_) >= config_.frames) break;
        if (!config_.headless && config_.targetFrameRate > 0) {
            auto budget = std::chrono::duration_cast<clock::duration>(
                std::chrono::duration<double>(1.0 / config_.targetFrameRate));
            // A frame that showed something waits out its budget (at most the target rate of
            // presents); one that showed nothing waits for input as well, so a touch that comes
            // meanwhile is taken at once, not a frame later.
            auto left = budget - (clock::now() - start);
            if (left > clock::duration::zero()) {
                if (drawnFrames_ != drawnBefore)
                    std::this_thread::sleep_for(left);
                else
                    SDL_WaitEventTimeout(nullptr,
                                         static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
            }
            sleepWhileIdle();
        }
    }
    if (!config_.screenshot.empty()) capture(config_.screenshot);
    if (!config_.headless)
        Log::info("Frames: " + std::to_string(frame_) + " run, " + std::to_string(drawnFrames_) + " drawn");
    return exitCode_;
}

}  // namespace eng
