// The demo drag box template: a finger or the mouse drags the box onto the trigger area, where it
// lights up; dropped there it sparkles; dragged away it goes dark again.
#include <gtest/gtest.h>

#include "engine/demo/DemoDragBox.h"
#include "engine/fx/ParticleBurst.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Template.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

// Builds a camera and the demo template, then runs one frame, so each test begins with a scene
// that has already been drawn.
struct DragBoxTest : ::testing::Test {
    // The options are filled in by a lambda that runs at once, because the engine member needs
    // them at construction. The template is one of the built-in assets, which have to be switched
    // on.
    testsupport::HeadlessEngine h{[] {
        testsupport::HeadlessOptions o;
        o.builtInAssets = true;
        return o;
    }()};
    SceneObject* root = nullptr;
    SceneObject* box = nullptr;
    DemoDragBox* drag = nullptr;
    void SetUp() override {
        auto* cam = SceneObject::create("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>()->orthographicSize = 5;
        root = instantiate("Prefabs/demo/DragBox");
        // A fatal failure in SetUp skips the test body, so the tests can use these pointers
        // unchecked.
        ASSERT_NE(root, nullptr);
        box = root->find("Box");
        ASSERT_NE(box, nullptr);
        drag = box->getComponent<DemoDragBox>();
        ASSERT_NE(drag, nullptr);
        h.step(1);
    }
    // Input is injected in screen pixels while the tests reckon in world units.
    Vec2 screenOf(Vec2 world) { return Camera::main()->worldToScreen(world); }
    Color colour() { return box->getComponent<SpriteRenderer>()->color; }
};

TEST_F(DragBoxTest, TheMouseDragsTheBoxOntoTheAreaWhereItLightsUp) {
    // A copy, so it keeps the original place after the box has moved.
    Vec2 start = box->position().xy();
    Vec2 zone = root->find("Zone")->position().xy();
    EXPECT_EQ(colour(), drag->normalColor);

    Input::injectMouse("down", screenOf(start + Vec2{0.3f, 0.2f}));  // grabbed off-centre
    h.step(1);
    EXPECT_TRUE(drag->isDragging());
    // The pointer carries the same offset as at the grab, so the box centre should land exactly on
    // the zone; a box snapping to the pointer would end up 0.3 off.
    Input::injectMouse("move", screenOf(zone + Vec2{0.3f, 0.2f}));
    h.step(1);
    EXPECT_NEAR(box->position().x, zone.x, 1e-3f);  // the grab offset is kept
    EXPECT_NEAR(box->position().y, zone.y, 1e-3f);
    EXPECT_TRUE(drag->isLit());  // the same frame's contact step
    EXPECT_EQ(colour(), drag->litColor);

    Input::injectMouse("up", screenOf(zone + Vec2{0.3f, 0.2f}));
    h.step(1);
    EXPECT_FALSE(drag->isDragging());
    EXPECT_TRUE(box->find("Sparkle")->getComponent<ParticleBurst>()->isPlaying());

    Input::injectMouse("move", screenOf(start));  // no button: nothing follows
    h.step(1);
    EXPECT_NEAR(box->position().x, zone.x, 1e-3f);
}

TEST_F(DragBoxTest, AFingerDragsItOffTheAreaAndItGoesDark) {
    // Puts the box on the area without a drag, which shows that lighting up depends on the contact
    // alone.
    box->setPosition({2.5f, 0, 0});
    h.step(1);
    EXPECT_TRUE(drag->isLit());
    // Grabbed at its centre, so there is no offset and the box ends exactly under the finger. The
    // later events repeat id 3 to belong to the same touch.
    Input::injectTouch(3, TouchPhase::Began, screenOf({2.5f, 0}));
    h.step(1);
    Input::injectTouch(3, TouchPhase::Moved, screenOf({-4, 3}));
    h.step(1);
    EXPECT_NEAR(box->position().x, -4, 1e-3f);
    EXPECT_FALSE(drag->isLit());
    EXPECT_EQ(colour(), drag->normalColor);
    Input::injectTouch(3, TouchPhase::Ended, screenOf({-4, 3}));
    h.step(2);
    EXPECT_FALSE(drag->isDragging());
    // Let go away from the area, so no sparkle plays.
    EXPECT_FALSE(box->find("Sparkle")->getComponent<ParticleBurst>()->isPlaying());

    // A press beside the box grabs nothing.
    Input::injectTouch(4, TouchPhase::Began, screenOf({0, -4}));
    // The box was left at (-4, 3), far from this press at (0, -4).
    h.step(1);
    EXPECT_FALSE(drag->isDragging());
}

}  // namespace
