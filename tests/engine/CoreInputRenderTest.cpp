// Touch phases, mouse and keys from injected input; drawing and frame capture.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {
// gtest builds a new fixture for each test, so every test runs on a headless engine of its own.
struct InputTest : ::testing::Test {
    testsupport::HeadlessEngine h;
};

// Packs the four bytes in memory order into 0xRRGGBBAA, so the result is the same on any byte
// order: bytes 0, 255, 0, 255 give 0x00ff00ff. The surface must be RGBA32 and x, y must lie inside
// it, as nothing is checked here. Rows are stepped by pitch because SDL may pad them.
uint32_t pixelAt(SDL_Surface* s, int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
}  // namespace

TEST_F(InputTest, TouchPhasesAcrossFramesInDeviceOrder) {
    Input::injectTouch(7, TouchPhase::Began, {100, 100});
    h.step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0) << "small ids handed out from 0";
    // The device's own id 3 is lower than 7, yet the new touch takes index 1 and small id 1: the
    // order is that of arrival.
    Input::injectTouch(3, TouchPhase::Began, {300, 300});
    Input::injectTouch(7, TouchPhase::Moved, {110, 105});
    h.step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    // Measured from the last reported position: (110, 105) less (100, 100).
    EXPECT_EQ(Input::getTouch(0).deltaPosition, (Vec2{10, 5}));
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(1).fingerId, 1);
    // No event is injected for this frame, so a held finger turns Stationary by itself.
    h.step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
    Input::injectTouch(7, TouchPhase::Ended, {110, 105});
    h.step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    h.step();
    // An ended touch is listed for one frame and then dropped. The other touch moves down to index
    // 0 but keeps its fingerId 1, so an index does not identify a finger across frames.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 1);
    EXPECT_EQ(Input::getTouch(5).fingerId, 0) << "out of range gives a default touch";
}

TEST_F(InputTest, TapWithinOneFrameIsNotLost) {
    Input::injectTouch(0, TouchPhase::Began, {5, 5});
    // Both events arrive before a single step. The end is held back to the next frame, so code
    // that polls once a frame sees both phases.
    Input::injectTouch(0, TouchPhase::Ended, {5, 5});
    h.step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    h.step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    h.step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MouseAndKeysReportEdgesForOneFrame) {
    Input::injectMouse("down", {10, 20});
    Input::injectKey(Key::Escape, true);
    h.step();
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_TRUE(Input::getKeyDown(Key::Escape));
    EXPECT_EQ(Input::mousePosition(), (Vec2{10, 20}));
    Input::injectKey(Key::Escape, false);
    // No mouse event comes in this frame: the button stays held while its down edge is gone.
    h.step();
    EXPECT_FALSE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_TRUE(Input::getKeyUp(Key::Escape));
    Input::injectMouse("up", {12, 20});
    h.step();
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    EXPECT_FALSE(Input::getMouseButton(0));
    EXPECT_FALSE(Input::getKeyUp(Key::Escape));
}

TEST_F(InputTest, CameraMapsScreenAndWorldBothWays) {
    SceneObject* camObj = SceneObject::create("Main Camera");
    camObj->setTag("MainCamera");
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographicSize = 5;  // 10 units over 720 px
    camObj->setPosition({1, 0, 0});
    // 72 px right of the centre (640, 360) is one unit, and the camera itself stands at x = 1, so
    // world x is 2.
    Vec3 w = cam->screenToWorld({640 + 72, 360});
    EXPECT_NEAR(w.x, 2, 1e-4);
    EXPECT_NEAR(w.y, 0, 1e-4);
    // Five units above the camera is the edge of the view: 360 + 5 * 72 = 720. Screen y therefore
    // grows upwards.
    Vec2 s = cam->worldToScreen({1, 5, 0});
    EXPECT_NEAR(s.y, 720, 1e-3);
}

TEST_F(InputTest, CapturedFrameShowsSpritesInSortingOrder) {
    SceneObject* camObj = SceneObject::create("Main Camera");
    camObj->setTag("MainCamera");
    auto* cam = camObj->addComponent<Camera>();
    cam->backgroundColor = {0, 0, 1, 1};
    // 100 texture pixels make one unit, which the camera's default size here shows as 72 px.
    auto red = Texture::solid(100, 100, {1, 0, 0, 1});
    auto green = Texture::solid(100, 100, {0, 1, 0, 1});
    auto* back = SceneObject::create("Back")->addComponent<SpriteRenderer>();
    back->sprite = green;
    back->sortingOrder = 0;
    auto* front = SceneObject::create("Front")->addComponent<SpriteRenderer>();
    front->sprite = red;
    front->sortingOrder = 5;
    // Half a unit moves the red square 36 px, so it spans 640 to 712 and overlaps the green one
    // from 640 to 676.
    front->object()->setPosition({0.5f, 0, 0});
    // Drawn first in hierarchy order but on top by sorting order.
    front->object()->setSiblingIndex(0);
    h.step();
    auto file = h.data().path() / "frame.png";
    ASSERT_TRUE(h.engine().capture(file));
    SDL_Surface* img = IMG_Load(file.string().c_str());
    ASSERT_NE(img, nullptr);
    // The loader may return another pixel layout; converting fixes the byte order that pixelAt
    // reads.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
    // 72 px per unit: the green square spans 640±36, the red one is shifted right by 36 px.
    EXPECT_EQ(pixelAt(rgba, 10, 10), 0x0000ffffu) << "background";
    EXPECT_EQ(pixelAt(rgba, 620, 360), 0x00ff00ffu) << "green left half";
    // x = 660 lies in both squares, so only the sorting order decides the colour, while 620 lies
    // in the green one alone.
    EXPECT_EQ(pixelAt(rgba, 660, 360), 0xff0000ffu) << "red on top";
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(img);
    auto rect = h.engine().screenRectOf(front->object());
    ASSERT_TRUE(rect.has_value());
    // The rectangle's x is its left edge: centre 676 less half the width, 36.
    EXPECT_NEAR(rect->x, 640, 1.0);
    EXPECT_NEAR(rect->w, 72, 1.0);
}
