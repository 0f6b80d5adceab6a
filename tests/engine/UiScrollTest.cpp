// Scroll views under injected drags: axes switched off and on mid-drag, inertia, elastic edges,
// clamping, the normalized position, and the mouse wheel.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

// A 400 × 300 view centred on the screen (screen point (640 + x, 360 + y) is view point (x, y))
// holding a 1200 × 900 content anchored at its top-left corner, scrolled to its middle.
struct UiScrollTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    ScrollRect* scroll = nullptr;
    SceneObject* content = nullptr;

    void SetUp() override {
        SceneObject* canvas = SceneObject::create("Canvas");
        canvas->addComponent<Canvas>();
        SceneObject* view = SceneObject::create("Scroll View", canvas);
        view->rect().sizeDelta = {400, 300};
        view->addComponent<Image>();
        view->addComponent<RectMask2D>();
        scroll = view->addComponent<ScrollRect>();
        content = SceneObject::create("Content", view);
        RectData& r = content->rect();
        r.anchorMin = r.anchorMax = r.pivot = {0, 1};
        r.sizeDelta = {1200, 900};
        scroll->content = content;
        scroll->setNormalizedPosition({0.5f, 0.5f});
        h.step();
    }

    Vec2 pos() const { return content->anchoredPosition(); }
    void mouse(const char* action, Vec2 viewPoint) {
        Input::injectMouse(action, {640 + viewPoint.x, 360 + viewPoint.y});
        h.step();
    }
    // Presses at `from` and moves past the threshold (10 px), so that later moves translate one to
    // one.
    void beginDrag(Vec2 from) {
        mouse("down", from);
        mouse("move", from + Vec2{0, 0.1f});
        mouse("move", from + Vec2{-12, -12});
        mouse("move", from + Vec2{-12, -12});
    }
};

}  // namespace

TEST_F(UiScrollTest, DragMovesContentInItsParentsUnitsAlongEnabledAxes) {
    beginDrag({0, 0});
    Vec2 start = pos();
    mouse("move", {-112, 88});
    EXPECT_NEAR(pos().x - start.x, -100, 0.01);
    EXPECT_NEAR(pos().y - start.y, 100, 0.01);
    mouse("up", {-112, 88});
}

TEST_F(UiScrollTest, FastFirstMoveCountsAllButTheThreshold) {
    scroll->inertia = false;
    mouse("down", {0, 0});
    mouse("move", {-200, 0});  // one frame, far past the threshold
    EXPECT_NEAR(pos().x, -400 - 190, 0.01);
    mouse("up", {-200, 0});
}

TEST_F(UiScrollTest, AxisSwitchedOffMidDragStopsAtOnceAndResumesFromHereWhenSwitchedOn) {
    beginDrag({0, 0});
    Vec2 start = pos();
    mouse("move", {-62, 38});
    EXPECT_NEAR(pos().x - start.x, -50, 0.01);
    EXPECT_NEAR(pos().y - start.y, 50, 0.01);

    scroll->vertical = false;  // as a puzzle does when a piece is picked out of its list
    mouse("move", {-112, 138});
    EXPECT_NEAR(pos().x - start.x, -100, 0.01) << "the other axis keeps following";
    EXPECT_NEAR(pos().y - start.y, 50, 0.01) << "no vertical movement while switched off";

    scroll->vertical = true;
    mouse("move", {-112, 148});
    EXPECT_NEAR(pos().y - start.y, 60, 0.01) << "picks up from where content and finger are, without a jump";

    scroll->horizontal = scroll->vertical = false;
    Vec2 frozen = pos();
    mouse("move", {-300, 300});
    mouse("up", {-300, 300});
    h.step(30);
    EXPECT_EQ(pos(), frozen) << "no inertia and no elastic return along switched-off axes";
}

TEST_F(UiScrollTest, InertiaCarriesOnAfterReleaseAndSettles) {
    beginDrag({0, 0});
    for (int i = 1; i <= 8; ++i) mouse("move", Vec2{-12.0f - 20 * i, -12});
    float atRelease = pos().x;
    mouse("up", {-172, -12});
    h.step(10);
    float later = pos().x;
    EXPECT_LT(later, atRelease - 20) << "kept moving left after the release";
    h.step(300);
    float settled = pos().x;
    h.step(10);
    EXPECT_EQ(pos().x, settled) << "came to rest";
    EXPECT_EQ(scroll->velocity(), (Vec2{0, 0}));
    EXPECT_GE(settled, -800.0f) << "within the content (1200 wide in a 400 view)";

    // A new press stops the motion at once.
    scroll->setNormalizedPosition({0.5f, 0.5f});
    h.step();
    beginDrag({0, 0});
    mouse("move", {-212, -12});
    mouse("up", {-212, -12});
    mouse("down", {0, 0});
    EXPECT_EQ(scroll->velocity(), (Vec2{0, 0}));
    float held = pos().x;
    h.step(10);
    EXPECT_EQ(pos().x, held);
    mouse("up", {0, 0});
}

TEST_F(UiScrollTest, ElasticEdgeStretchesLessThanTheFingerAndSpringsBack) {
    scroll->inertia = false;
    scroll->setNormalizedPosition({0, 0.5f});  // the content's left edge on the view's
    beginDrag({0, 0});
    mouse("move", {188, -12});  // 200 to the right: past the edge
    float stretched = pos().x;
    EXPECT_GT(stretched, 0);
    EXPECT_LT(stretched, 200) << "rubber band";
    mouse("up", {188, -12});
    h.step(3);
    EXPECT_LT(pos().x, stretched);
    h.step(120);
    EXPECT_NEAR(pos().x, 0, 0.01) << "settled on the edge";
    float settled = pos().x;
    h.step(10);
    EXPECT_EQ(pos().x, settled);
    EXPECT_EQ(scroll->velocity(), (Vec2{0, 0}));
}

TEST_F(UiScrollTest, ClampedContentNeverLeavesTheEdges) {
    scroll->movementType = MovementType::Clamped;
    scroll->setNormalizedPosition({0, 1});  // top-left corner
    beginDrag({0, 0});
    EXPECT_EQ(pos().y, 0) << "held at the top edge";
    mouse("move", {188, -112});
    EXPECT_EQ(pos().x, 0);
    EXPECT_EQ(pos().y, 0);
    mouse("move", {-1500, 1500});
    EXPECT_NEAR(pos().x, -800, 0.01);
    EXPECT_NEAR(pos().y, 600, 0.01);
    EXPECT_NEAR(scroll->normalizedPosition().x, 1, 1e-4);
    EXPECT_NEAR(scroll->normalizedPosition().y, 0, 1e-4) << "0 shows the bottom edge";
    mouse("up", {-1500, 1500});
}

TEST_F(UiScrollTest, NormalizedPositionMovesTheContentAndReportsChanges) {
    int changes = 0;
    Vec2 last;
    scroll->onValueChanged.add([&](Vec2 v) {
        ++changes;
        last = v;
    });
    EXPECT_NEAR(pos().x, -400, 0.01);
    EXPECT_NEAR(pos().y, 300, 0.01);
    scroll->setNormalizedPosition({0, 1});
    EXPECT_EQ(pos(), (Vec2{0, 0})) << "1 on y shows the top edge";
    scroll->setNormalizedPosition({0.5f, 0.25f});
    EXPECT_NEAR(pos().x, -400, 0.01);
    EXPECT_NEAR(pos().y, 450, 0.01);
    h.step();
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(last.x, 0.5f, 1e-4);
    h.step(5);
    EXPECT_EQ(changes, 1) << "nothing moved since";
}

// One notch is scrollSensitivity (120) screen pixels, here also 120 content units; a view that
// scrolls only sideways takes the up/down wheel as left/right.
TEST_F(UiScrollTest, EachWheelNotchMovesTheContentAlongTheScrolledAxis) {
    struct Case {
        bool horizontal, vertical;
        Vec2 notches, moved;
    } cases[] = {
        {false, true, {0, -1}, {0, 120}},   // down: the content goes up, showing what is below
        {false, true, {0, 2}, {0, -240}},   // up, two notches
        {true, false, {0, -1}, {-120, 0}},  // down on a strip: towards its right end
        {true, false, {1, 0}, {-120, 0}},   // tilted right
        {true, true, {0, -1}, {0, 120}},    // both axes: the up/down wheel scrolls up/down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << c.vertical << " " << c.notches.x << "," << c.notches.y);
        scroll->horizontal = c.horizontal;
        scroll->vertical = c.vertical;
        scroll->setNormalizedPosition({0.5f, 0.5f});
        h.step();
        Vec2 before = pos();
        Input::injectMouse("move", {640, 360});
        Input::injectWheel(c.notches);
        h.step(30);
        EXPECT_NEAR(pos().x - before.x, c.moved.x, 0.01f);
        EXPECT_NEAR(pos().y - before.y, c.moved.y, 0.01f);
        EXPECT_FALSE(scroll->isWheelScrolling()) << "come to rest";
    }
    // Over nothing the wheel moves nothing.
    Vec2 before = pos();
    Input::injectMouse("move", {100, 100});
    Input::injectWheel({0, -1});
    h.step(30);
    EXPECT_EQ(pos(), before);
}

TEST_F(UiScrollTest, TheWheelStopsAtTheEdgeWithoutOvershoot) {
    Input::injectMouse("move", {640, 360});
    float highest = pos().y;
    for (int i = 0; i < 20; ++i) {
        Input::injectWheel({0, -1});
        h.step(2);
        highest = std::max(highest, pos().y);
    }
    h.step(30);
    EXPECT_NEAR(pos().y, 600, 0.01f) << "the content's bottom edge on the view's";
    EXPECT_NEAR(highest, 600, 0.01f) << "never past it, not even for a frame";
    EXPECT_NEAR(scroll->normalizedPosition().y, 0, 1e-4f);
}

// Notches in quick succession are one gesture; the view's neighbours on its object hear it as a
// drag, so a scroll sound bound to drags plays once per wheel gesture as it does once per drag.
TEST_F(UiScrollTest, AWheelGestureReachesTheViewsOtherDragHandlersAsOneDrag) {
    int begins = 0, drags = 0, ends = 0;
    Vec2 lastNotches;
    auto* trigger = scroll->object()->addComponent<EventTrigger>();
    trigger->add(UiEventType::BeginDrag, [&](PointerEventData& e) {
        ++begins;
        lastNotches = e.scrollDelta;
    });
    trigger->add(UiEventType::Drag, [&](PointerEventData&) { ++drags; });
    trigger->add(UiEventType::EndDrag, [&](PointerEventData&) { ++ends; });
    Input::injectMouse("move", {640, 360});
    for (int i = 0; i < 2; ++i) {
        Input::injectWheel({0, -1});
        h.step(5);
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(lastNotches, (Vec2{0, -1}));
    EXPECT_GT(drags, 0);
    EXPECT_EQ(ends, 0) << "still one gesture";
    h.step(30);
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(pos().y, 300 + 240, 0.01f);
    // A pause ends the gesture; the next notch begins another.
    Input::injectWheel({0, 1});
    h.step(30);
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
    // A press in the middle of a gesture ends it at once, before the drag of the press begins.
    Input::injectWheel({0, 1});
    h.step();
    mouse("down", {0, 0});
    EXPECT_EQ(ends, 3);
    EXPECT_FALSE(scroll->isWheelScrolling());
    mouse("up", {0, 0});
}
