// Point picks: the top-most live shape under a point, and shapes on UI rectangles under an overlay
// canvas and a camera canvas.
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

// Creates a visible card with a unit box around its centre. Cards stay at the origin unless moved,
// so they overlap and only the ranking decides which is picked.
SceneObject* card(const std::string& name, int sortingOrder, SceneObject* parent = nullptr) {
    auto* o = SceneObject::create(name, parent);
    auto* sr = o->addComponent<SpriteRenderer>();
    sr->sprite = Texture::solid(100, 100, Color::white());
    sr->sortingOrder = sortingOrder;
    o->addComponent<BoxCollider2D>();
    return o;
}

// Keeps the order of the hits, since the ranking is what the tests compare.
std::vector<std::string> names(const std::vector<Collider2D*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs) out.push_back(c->object()->name());
    return out;
}

using Names = std::vector<std::string>;

struct PickTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    void SetUp() override {
        auto* cam = SceneObject::create("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
    }
};

TEST_F(PickTest, TheTopMostDrawnLiveShapeIsPicked) {
    // The sorting orders 1, 3, 2 differ from the order of creation, so the expected B, C, A cannot
    // come from creation order.
    auto* a = card("A", 1);
    auto* b = card("B", 3);
    auto* c = card("C", 2);
    h.step(1);  // the draw order comes from the last frame
    EXPECT_EQ(names(Physics2D::overlapPointAll({0.2f, 0.2f})), (Names{"B", "C", "A"}));
    EXPECT_EQ(Physics2D::overlapPoint({0.2f, 0.2f}), b->getComponent<BoxCollider2D>());

    b->getComponent<BoxCollider2D>()->setEnabled(false);  // still drawn, but its shape is off
    // No frame has run since the change: whether a shape is live is read at the moment of the
    // pick, only the draw order dates from the last frame.
    EXPECT_EQ(Physics2D::overlapPoint({0.2f, 0.2f}), c->getComponent<BoxCollider2D>());
    c->setActive(false);
    EXPECT_EQ(Physics2D::overlapPoint({0.2f, 0.2f}), a->getComponent<BoxCollider2D>());
    // A body that is not simulated takes its collider out of picks as well as contacts.
    a->addComponent<Rigidbody2D>()->simulated = false;
    EXPECT_EQ(Physics2D::overlapPoint({0.2f, 0.2f}), nullptr);
    EXPECT_EQ(Physics2D::overlapPoint({0.7f, 0}), nullptr);  // outside every card

    // Raising a card's sorting order takes effect with the next drawn frame.
    b->getComponent<BoxCollider2D>()->setEnabled(true);
    a->getComponent<Rigidbody2D>()->simulated = true;
    a->getComponent<SpriteRenderer>()->sortingOrder = 10;
    // Still B: the last drawn frame had B at 3 and A at 1, and the new order 10 is not drawn yet.
    EXPECT_EQ(Physics2D::overlapPoint({0, 0}), b->getComponent<BoxCollider2D>());
    h.step(1);
    EXPECT_EQ(Physics2D::overlapPoint({0, 0}), a->getComponent<BoxCollider2D>());
}

// Anything drawn ranks first, even at sorting order -5. Among undrawn shapes the smaller z wins,
// and at equal z the one later in the hierarchy.
TEST_F(PickTest, UndrawnShapesRankBelowDrawnOnesThenByDepthThenHierarchy) {
    auto* drawn = card("Drawn", -5);
    auto* near = SceneObject::create("Near");
    near->addComponent<CircleCollider2D>();
    near->setPosition({0, 0, -1});
    auto* early = SceneObject::create("Early");
    early->addComponent<CircleCollider2D>();
    auto* late = SceneObject::create("Late");
    late->addComponent<CircleCollider2D>();
    // A shape on a parent takes the draw order of what its children draw.
    auto* group = SceneObject::create("Group");
    // Group draws nothing itself and ranks by its child's -2, which puts it above Drawn at -5.
    group->addComponent<BoxCollider2D>();
    // The child's own collider is off so that only Group can answer for this spot.
    card("Child", -2, group)->getComponent<BoxCollider2D>()->setEnabled(false);
    h.step(1);
    EXPECT_EQ(names(Physics2D::overlapPointAll({0, 0})), (Names{"Group", "Drawn", "Near", "Late", "Early"}));
    (void)drawn;
}

TEST_F(PickTest, TheIgnorePicksLayerIsLeftOutByDefault) {
    auto* a = card("A", 5);
    auto* b = card("B", 1);
    a->setLayer(Physics2D::kIgnorePicksLayer);
    h.step(1);
    EXPECT_EQ(Physics2D::overlapPoint({0, 0}), b->getComponent<BoxCollider2D>());
    // The mask ~0u has every layer bit set, so the layer left out by default is included again.
    EXPECT_EQ(Physics2D::overlapPoint({0, 0}, ~0u), a->getComponent<BoxCollider2D>());
}

// Points are tested in the shape's own frame. Turned by 45°, the unit box has its tip at 0.707, so
// (0.69, 0) is inside, while (0.45, 0.45) lies 0.636 along a turned axis, beyond the half size
// 0.5. Circles take the largest scale: 0.5 * 3 = 1.5 covers (0, 1.4). A box without width holds no
// point, not even its centre.
TEST_F(PickTest, OrientedAndScaledShapesContainTheirTruePoints) {
    struct Case {
        const char* name;
        float rotation;
        Vec3 scale;
        bool circle;
        Vec2 offset;
        Vec2 point;
        bool inside;
    };
    // Unit box (or circle of radius 0.5) at the origin.
    const std::vector<Case> cases = {
        {"box corner", 0, {1, 1, 1}, false, {0, 0}, {0.5f, 0.5f}, true},
        {"box outside", 0, {1, 1, 1}, false, {0, 0}, {0.51f, 0}, false},
        {"turned box, old corner", 45, {1, 1, 1}, false, {0, 0}, {0.45f, 0.45f}, false},
        {"turned box, new tip", 45, {1, 1, 1}, false, {0, 0}, {0.69f, 0}, true},
        {"stretched box", 0, {3, 1, 1}, false, {0, 0}, {1.4f, 0}, true},
        {"stretched box, y", 0, {3, 1, 1}, false, {0, 0}, {0, 0.6f}, false},
        {"mirrored box", 0, {-2, 1, 1}, false, {0, 0}, {-0.9f, 0.4f}, true},
        {"offset box", 0, {1, 1, 1}, false, {2, 0}, {2.4f, 0}, true},
        {"offset box, origin", 0, {1, 1, 1}, false, {2, 0}, {0, 0}, false},
        {"turned offset", 90, {1, 1, 1}, false, {2, 0}, {0, 2.4f}, true},
        {"circle", 0, {1, 1, 1}, true, {0, 0}, {0.35f, 0.35f}, true},
        {"circle, corner", 0, {1, 1, 1}, true, {0, 0}, {0.45f, 0.45f}, false},
        {"stretched circle keeps round", 0, {3, 1, 1}, true, {0, 0}, {0, 1.4f}, true},
        {"zero-size box", 0, {0, 1, 1}, false, {0, 0}, {0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* o = SceneObject::create(c.name);
        o->setLocalRotation(c.rotation);
        o->setLocalScale(c.scale);
        Collider2D* col = nullptr;
        if (c.circle)
            col = o->addComponent<CircleCollider2D>();
        else
            col = o->addComponent<BoxCollider2D>();
        // The offset turns with the object: (2, 0) turned by 90° puts the box at (0, 2), so (0,
        // 2.4) is inside.
        col->offset = c.offset;
        EXPECT_EQ(col->overlapPoint(c.point), c.inside);
        // The scene-wide pick must agree with the shape's own test, also where neither finds
        // anything.
        EXPECT_EQ(Physics2D::overlapPoint(c.point) == col, c.inside);
        SceneObject::destroy(o);
        // Destruction waits for the end of the frame; without this step the old shape could still
        // be picked in the next case.
        h.step(1);
    }
}

// Stand-in for a UI canvas: its object's world space is the canvas's units, the layer maps them to
// draw pixels. Overlay: canvas units are pixels (origin bottom-left); camera: through the camera.
class TestCanvas : public Component {
    ENG_COMPONENT(TestCanvas)
public:
    bool overlay = true;
    // Overlay maps canvas units to pixels with y flipped, for example 410 to 720 - 410 = 310.
    // Otherwise the main camera's mapping is used and the layer key stays as it was passed in.
    bool pushDrawLayer(DrawLayer& l) override {
        l.canvasObject = object();
        l.order = 0;
        if (overlay) {
            l.key = DrawLayer::kOverlayKey;
            l.worldToDraw = Affine{1, 0, 0, -1, 0, 720};
        } else if (Camera* cam = Camera::main()) {
            l.worldToDraw = cam->worldToDraw();
        }
        return true;
    }
};

SceneObject* canvas(bool overlay) {
    auto* c = SceneObject::create(overlay ? "Overlay" : "CameraCanvas");
    c->addComponent<TestCanvas>()->overlay = overlay;
    c->rect().sizeDelta = {1280, 720};
    if (overlay) {
        // With the pivot in the corner, the canvas's lower left lies at the world origin and its
        // units equal screen pixels.
        c->rect().pivot = {0, 0};
    } else {
        float unitsPerPixel = 10.0f / 720;  // orthographic size 5
        // The view is 10 units high for 720 pixels, so this scale makes one canvas unit cover one
        // pixel. Both canvas kinds then share the same screen coordinates in the tests.
        c->setLocalScale({unitsPerPixel, unitsPerPixel, 1});
    }
    return c;
}

// On a 1280 x 720 canvas the centre is (640 + 100, 360 + 50) = (740, 410), so the button covers x
// 640 to 840 and y 360 to 460.
SceneObject* button(SceneObject* parent) {
    auto* b = SceneObject::create("Button", parent);
    b->rect().anchoredPosition = {100, 50};
    b->rect().sizeDelta = {200, 100};
    b->addComponent<BoxCollider2D>();  // size from the rectangle
    return b;
}

TEST_F(PickTest, AShapeOnAUiRectangleFollowsItUnderBothCanvasKinds) {
    for (bool overlay : {true, false}) {
        SCOPED_TRACE(overlay ? "overlay canvas" : "camera canvas");
        auto* cv = canvas(overlay);
        auto* b = button(cv);
        auto* col = b->getComponent<BoxCollider2D>();
        h.step(1);
        // Centre of the screen plus (100, 50) pixels; the box is 200 x 100 pixels.
        EXPECT_EQ(Physics2D::overlapScreenPoint({740, 410}), col);
        // Five pixels inside the lower left corner at (640, 360).
        EXPECT_EQ(Physics2D::overlapScreenPoint({645, 365}), col);
        EXPECT_EQ(Physics2D::overlapScreenPoint({900, 410}), nullptr);
        EXPECT_EQ(Physics2D::overlapScreenPoint({740, 470}), nullptr);
        // The same shape in the canvas's world units.
        Vec2 world = overlay ? Vec2{740, 410} : Camera::main()->screenToWorld({740, 410}).xy();
        EXPECT_EQ(Physics2D::overlapPoint(world), col);
        EXPECT_NEAR(Physics2D::screenToWorldOf(b, {740, 410}).x, world.x, 1e-3f);

        // Now x runs from 540 to 940, which takes in 900. No frame runs between these edits and
        // the picks, so the shape must read its rectangle each time.
        b->setSizeDelta({400, 100});
        EXPECT_EQ(Physics2D::overlapScreenPoint({900, 410}), col);
        // The centre moves to 640 - 300 = 340, so x runs from 140 to 540.
        b->setAnchoredPosition({-300, 50});
        EXPECT_EQ(Physics2D::overlapScreenPoint({900, 410}), nullptr);
        EXPECT_EQ(Physics2D::overlapScreenPoint({345, 410}), col);
        // A pivot at the corner moves the rectangle, and the shape with it.
        b->rect().pivot = {0, 0};
        // The corner now sits at (340, 410) and the rectangle covers x 340 to 740 and y 410 to
        // 510. This point falls just below it, while (545, 430), outside before, is now inside.
        EXPECT_EQ(Physics2D::overlapScreenPoint({345, 405}), nullptr);
        EXPECT_EQ(Physics2D::overlapScreenPoint({545, 430}), col);
        // Stretched anchors: the rectangle and the shape fill the canvas.
        b->rect().anchorMin = {0, 0};
        b->rect().anchorMax = {1, 1};
        b->rect().anchoredPosition = {0, 0};
        // With stretched anchors the size is relative to the parent, so zero means exactly as
        // large as the canvas.
        b->rect().sizeDelta = {0, 0};
        EXPECT_EQ(Physics2D::overlapScreenPoint({5, 5}), col);
        EXPECT_EQ(Physics2D::overlapScreenPoint({1275, 715}), col);
        col->autoSizeFromRect = false;  // back to its own size: 1 x 1 canvas unit at the pivot
        EXPECT_EQ(Physics2D::overlapScreenPoint({5, 5}), nullptr);
        SceneObject::destroy(cv);
        // Lets the destruction take effect, so this canvas cannot answer picks in the next round.
        h.step(1);
    }
}

TEST_F(PickTest, AShapeOnAUiRectangleFollowsItUnderTheUiCanvas) {
    for (RenderMode mode : {RenderMode::ScreenSpaceOverlay, RenderMode::ScreenSpaceCamera}) {
        SCOPED_TRACE(mode == RenderMode::ScreenSpaceOverlay ? "overlay" : "camera");
        auto* cv = SceneObject::create("Canvas");
        cv->rect();
        cv->addComponent<Canvas>()->setRenderMode(mode);
        auto* b = button(cv);
        auto* col = b->getComponent<BoxCollider2D>();
        h.step(1);
        EXPECT_EQ(Physics2D::overlapScreenPoint({740, 410}), col);
        EXPECT_EQ(Physics2D::overlapScreenPoint({900, 410}), nullptr);
        // Under an overlay, world units are pixels; under a camera canvas the same spot has to go
        // through the camera.
        Vec2 world =
            mode == RenderMode::ScreenSpaceOverlay ? Vec2{740, 410} : Camera::main()->screenToWorld({740, 410}).xy();
        EXPECT_EQ(Physics2D::overlapPoint(world), col);
        b->setSizeDelta({400, 100});
        EXPECT_EQ(Physics2D::overlapScreenPoint({900, 410}), col);
        SceneObject::destroy(cv);
        h.step(1);
    }
}

// The layer counts before the sorting order: the world card has order 100 and still loses to the
// overlay button.
TEST_F(PickTest, OverlayShapesAreAboveWorldShapesOnScreen) {
    auto* world = card("World", 100);
    // 20 x 20 units is more than the view, so the card lies under every screen point used below.
    world->setLocalScale({20, 20, 1});
    auto* cv = canvas(true);
    auto* b = button(cv);
    auto* dot = b->addComponent<SpriteRenderer>();  // anything drawn puts the button in the overlay's order
    dot->sprite = Texture::solid(1, 1, Color::white());
    // One pixel per unit makes the sprite one canvas unit large; it only has to be drawn, not to
    // cover the button.
    dot->pixelsPerUnit = 1;
    h.step(1);
    EXPECT_EQ(Physics2D::overlapScreenPoint({740, 410}), b->getComponent<BoxCollider2D>());
    // Away from the button the overlay has no shape, so the pick falls through to the world card.
    EXPECT_EQ(Physics2D::overlapScreenPoint({100, 100}), world->getComponent<BoxCollider2D>());
}

}  // namespace
