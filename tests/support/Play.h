#pragma once
// What a child does and what they hear, for fixtures that drive the game headless: a mixin over
// a fixture that has `testsupport::HeadlessEngine h` and `uint64_t mark` (trace events after
// `mark` count).
//
//     struct JigsawTest : ::testing::Test, testsupport::Play<JigsawTest> { HeadlessEngine h; uint64_t mark = 0; };
//
// Presses go to finger 0, or to the mouse's left button while `mouse` is set: the game must treat
// both alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace testsupport {

// The screen point (pixels, origin top-left) of a world point through the main camera.
inline eng::Vec2 screenOf(eng::Vec3 world) { return eng::Camera::main()->worldToScreen(world); }

// The trace events of `kind` recorded after `mark`.
std::vector<eng::Trace::Event> traced(uint64_t mark, const std::string& kind);
// How often `clip` (its whole path) was played after `mark`.
int soundsHeard(uint64_t mark, const std::string& clip);
// How often a clip whose path contains `part` was played after `mark`.
int soundsHeardContaining(uint64_t mark, const std::string& part);
// The parameters of each analytics event `name` sent after `mark`.
std::vector<eng::Json> analyticsParams(uint64_t mark, const std::string& name);
// The scenes loaded after `mark`, in order.
std::vector<std::string> scenesLoaded(uint64_t mark);

template <class Fixture>
class Play {
public:
    bool mouse = false;  // presses go to the mouse's left button instead of finger 0

    static eng::Vec2 screenOf(eng::Vec3 world) { return testsupport::screenOf(world); }

    // One pointer event at a screen point, without a frame.
    void inject(eng::TouchPhase phase, eng::Vec2 screen) const {
        if (mouse)
            eng::Input::injectMouse(phase == eng::TouchPhase::Began   ? "down"
                                    : phase == eng::TouchPhase::Moved ? "move"
                                                                      : "up",
                                    screen);
        else
            eng::Input::injectTouch(0, phase, screen);
    }
    // One pointer event, then `frames` frames.
    void touch(eng::TouchPhase phase, eng::Vec2 screen, int frames = 1) {
        inject(phase, screen);
        self().h.step(frames);
    }
    // A tap in the middle of what an object shows on screen (press, release, one more frame).
    void tap(eng::SceneObject* o) {
        ASSERT_NE(o, nullptr);
        auto r = self().h.engine().screenRectOf(o);
        ASSERT_TRUE(r) << o->path();
        eng::Vec2 c{r->x + r->w / 2, eng::Screen::size().y - (r->y + r->h / 2)};
        touch(eng::TouchPhase::Began, c);
        touch(eng::TouchPhase::Ended, c);
        self().h.step();
    }

    // A tap at a screen point: press, release, then `settle` more frames.
    void tapAt(eng::Vec2 screen, int settle = 1) {
        touch(eng::TouchPhase::Began, screen);
        touch(eng::TouchPhase::Ended, screen, 1 + settle);
    }
    // Press at `from`, `moves` moves in even steps ending at `to` (a frame each), release at `to`,
    // then `settle` more frames.
    void drag(eng::Vec2 from, eng::Vec2 to, int moves = 4, int settle = 1) {
        touch(eng::TouchPhase::Began, from);
        if (moves < 1) moves = 1;
        for (int i = 1; i <= moves; ++i)
            touch(eng::TouchPhase::Moved, from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
        touch(eng::TouchPhase::Ended, to, 1 + settle);
    }
    // A point of an object's UI rectangle, `offset` local units from its centre, on the screen
    // (rectangles drawn through the main camera).
    static eng::Vec2 screenOfRect(const eng::SceneObject* o, eng::Vec2 offset = {0, 0}) {
        eng::Vec2 w = o->localToWorld().apply(o->rectLocal().center() + offset);
        return screenOf({w.x, w.y, 0});
    }

    int sounds(const std::string& clip) const { return soundsHeard(self().mark, clip); }
    int soundsContaining(const std::string& part) const { return soundsHeardContaining(self().mark, part); }
    std::vector<eng::Json> analytics(const std::string& name) const { return analyticsParams(self().mark, name); }

private:
    Fixture& self() { return static_cast<Fixture&>(*this); }
    const Fixture& self() const { return static_cast<const Fixture&>(*this); }
};

}  // namespace testsupport
