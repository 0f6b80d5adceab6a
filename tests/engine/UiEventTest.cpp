// UI event dispatch driven through injected mouse and touch input on a headless engine: clicks and
// drags around the drag threshold, drags that start on buttons inside scroll views, event
// triggers, group switches, cancelled touches and objects that vanish mid-gesture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

// Records every pointer event it receives, by name.
class UiProbe : public Component,
                public IPointerDownHandler,
                public IPointerUpHandler,
                public IPointerClickHandler,
                public IInitializePotentialDragHandler,
                public IBeginDragHandler,
                public IDragHandler,
                public IEndDragHandler,
                public IPointerEnterHandler,
                public IPointerExitHandler {
    ENG_COMPONENT(UiProbe)
public:
    std::vector<std::string> log;
    // Off by default because presses and moves also carry the pointer onto the object, and an
    // extra "enter" or "exit" would upset tests that compare the whole log with one string.
    bool hover = false;  // record enter / exit too
    void onPointerDown(PointerEventData&) override { log.push_back("down"); }
    void onPointerUp(PointerEventData&) override { log.push_back("up"); }
    void onPointerClick(PointerEventData&) override { log.push_back("click"); }
    void onInitializePotentialDrag(PointerEventData&) override { log.push_back("init"); }
    void onBeginDrag(PointerEventData&) override { log.push_back("begin"); }
    void onDrag(PointerEventData&) override {
        // Runs of drag events collapse into one entry, so the expected text does not depend on the
        // frame count: a 60 px drag in three steps begins at 20 px and goes on through 40 and 60,
        // yet logs a single "drag".
        if (log.empty() || log.back() != "drag") log.push_back("drag");
    }
    void onEndDrag(PointerEventData&) override { log.push_back("end"); }
    void onPointerEnter(PointerEventData&) override {
        if (hover) log.push_back("enter");
    }
    void onPointerExit(PointerEventData&) override {
        if (hover) log.push_back("exit");
    }
};

// An overlay canvas at scale 1: a child with centre anchors at anchored position (x, y) is at
// screen point (640 + x, 360 + y).
struct UiEventTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    SceneObject* canvas = nullptr;

    void SetUp() override {
        canvas = SceneObject::create("Canvas");
        canvas->addComponent<Canvas>();
    }

    // The Image is what hit tests find; turning its raycastTarget off takes the box out of them.
    // New objects start with centre anchors, so `pos` is the offset of the box's centre from its
    // parent's centre.
    static SceneObject* box(const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size) {
        SceneObject* o = SceneObject::create(name, parent);
        o->rect().anchoredPosition = pos;
        o->rect().sizeDelta = size;
        o->addComponent<Image>();
        return o;
    }
    static Vec2 at(Vec2 anchored) { return {640 + anchored.x, 360 + anchored.y}; }

    void mouse(const char* action, Vec2 p) {
        Input::injectMouse(action, p);
        h.step();
    }
    // Press at `from`, move in `steps` frames to `to`, release there.
    void dragMouse(Vec2 from, Vec2 to, int steps) {
        mouse("down", from);
        // Starts at 1, since the press already covers `from`, and ends exactly at `to`, so the
        // release adds no movement. With `to` 11 px away and 3 steps the pointer passes 3.67, 7.33
        // and 11, crossing a threshold of 10 only in the last move.
        for (int i = 1; i <= steps; ++i) mouse("move", Vec2::lerp(from, to, static_cast<float>(i) / steps));
        mouse("up", to);
    }
};

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    // The brackets matter: without them the + would bind to " " alone, the first entry would be
    // replaced by "" and the result would stay empty. For {"down", "up"} this gives "down up".
    for (auto& e : v) s += (s.empty() ? "" : " ") + e;
    return s;
}

}  // namespace

TEST_F(UiEventTest, MovementUpToTheThresholdClicksBeyondItDrags) {
    struct Case {
        float threshold, distance;
        const char* events;
    };
    // The distance is covered in three equal moves. A drag ends with "up" before "end" and has no
    // "click"; with threshold 0 even the first third of a pixel starts one, while 80 lets a 60 px
    // move still count as a click.
    const Case cases[] = {
        {10, 0, "down init up click"},           {10, 9, "down init up click"},
        {10, 10, "down init up click"},  // "more than" the threshold
        {10, 11, "down init begin drag up end"}, {10, 60, "down init begin drag up end"},
        {80, 60, "down init up click"},          {0, 1, "down init begin drag up end"},
    };
    auto* probe = box("Target", canvas, {0, 0}, {300, 300})->addComponent<UiProbe>();
    h.step();
    for (const Case& c : cases) {
        EventSystem::current()->dragThreshold = c.threshold;
        probe->log.clear();
        dragMouse(at({0, 0}), at({c.distance, 0}), 3);
        EXPECT_EQ(joined(probe->log), c.events) << "threshold " << c.threshold << ", moved " << c.distance;
    }
}

TEST_F(UiEventTest, ReleaseAwayFromThePressedObjectDoesNotClick) {
    auto* pressed = box("Pressed", canvas, {-200, 0}, {100, 100})->addComponent<Button>();
    auto* other = box("Other", canvas, {200, 0}, {100, 100})->addComponent<Button>();
    h.step();
    // No drag handler above the hit: moving far keeps the press, but the release is elsewhere.
    mouse("down", at({-200, 0}));
    mouse("move", at({200, 0}));
    EXPECT_FALSE(pressed->isPressed()) << "pressed look only while over it";
    mouse("up", at({200, 0}));
    EXPECT_EQ(pressed->clickCount(), 0);
    EXPECT_EQ(other->clickCount(), 0) << "a release alone is no click";
}

TEST_F(UiEventTest, DragStartingOnAButtonInAScrollViewScrollsTheViewAndCancelsTheClick) {
    SceneObject* view = box("Scroll View", canvas, {0, 0}, {600, 200});
    view->addComponent<RectMask2D>();
    auto* scroll = view->addComponent<ScrollRect>();
    scroll->vertical = false;
    // With inertia on, the content could glide on after the release and the exact positions
    // checked below would not hold.
    scroll->inertia = false;
    SceneObject* content = SceneObject::create("Content", view);
    // The content hangs on the view's left edge and stretches over its height, so anchored x is
    // the scroll offset: 0 at the start and 600 - 1800 = -1200 at the far end. The drag below
    // stays well inside that range, so no edge affects the figures.
    content->rect().anchorMin = {0, 0};
    content->rect().anchorMax = {0, 1};
    content->rect().pivot = {0, 0.5f};
    content->rect().sizeDelta = {1800, 0};
    scroll->content = content;
    SceneObject* buttonObj = box("Button", content, {0, 0}, {160, 160});
    buttonObj->rect().anchorMin = buttonObj->rect().anchorMax = {0, 0.5f};
    buttonObj->rect().anchoredPosition = {300, 0};  // screen x = 340 + 300 = 640
    auto* button = buttonObj->addComponent<Button>();
    // The menu's scroll sounds: a trigger on the scroll view itself, beside the scroll rect.
    auto* trigger = view->addComponent<EventTrigger>();
    // Sampled inside the callback, since after the gesture a late move of the content could no
    // longer be told from an early one.
    std::vector<float> contentXAtDrag;
    int begins = 0, ends = 0;
    trigger->add(UiEventType::BeginDrag, [&](PointerEventData&) { ++begins; });
    trigger->add(UiEventType::Drag,
                 [&](PointerEventData&) { contentXAtDrag.push_back(content->anchoredPosition().x); });
    trigger->add(UiEventType::EndDrag, [&](PointerEventData&) { ++ends; });
    // A trigger with a click entry only, on the button: it must not take the drag.
    int triggerClicks = 0;
    buttonObj->addComponent<EventTrigger>()->add(UiEventType::PointerClick,
                                                 [&](PointerEventData&) { ++triggerClicks; });
    h.step();

    mouse("down", at({0, 0}));
    EXPECT_TRUE(button->isPressed());
    mouse("move", at({-20, 0}));  // past the threshold: the drag begins here
    EXPECT_FALSE(button->isPressed()) << "the button is let go when the view takes the drag";
    for (int i = 2; i <= 6; ++i) mouse("move", at({-20.0f * i, 0}));
    mouse("up", at({-120, 0}));

    EXPECT_EQ(button->clickCount(), 0);
    EXPECT_EQ(triggerClicks, 0);
    EXPECT_NEAR(content->anchoredPosition().x, -110, 0.01) << "moved with the finger, less the threshold";
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    ASSERT_FALSE(contentXAtDrag.empty());
    EXPECT_NEAR(contentXAtDrag.back(), -110, 0.01) << "the scroll rect moved the content before the trigger ran";

    // A tap on the same button (now 110 px further left) clicks and leaves the view alone.
    h.step(2);
    mouse("down", at({-110, 0}));
    mouse("up", at({-110, 0}));
    EXPECT_EQ(button->clickCount(), 1);
    EXPECT_EQ(triggerClicks, 1);
    EXPECT_NEAR(content->anchoredPosition().x, -110, 0.01);
}

TEST_F(UiEventTest, ClickHandlersCanBeAddedRemovedAndReplaced) {
    auto* button = box("Button", canvas, {0, 0}, {200, 100})->addComponent<Button>();
    h.step();
    std::string calls;
    int a = button->onClick.add([&] { calls += "a"; });
    int selfRemoving = 0;
    // The id is known only once add() returns, so the variable is declared first and captured by
    // reference; captured by value, the handler would try to remove id 0.
    selfRemoving = button->onClick.add([&] {
        calls += "s";
        // The removal happens while the event is calling its handlers. The one added after it must
        // still run in the same click, hence "asb" and not "as".
        button->onClick.remove(selfRemoving);
    });
    button->onClick.add([&] { calls += "b"; });
    auto click = [&] {
        mouse("down", at({0, 0}));
        mouse("up", at({0, 0}));
    };
    click();
    EXPECT_EQ(calls, "asb");
    click();
    EXPECT_EQ(calls, "asbab") << "the self-removing handler ran once";
    EXPECT_TRUE(button->onClick.remove(a));
    EXPECT_FALSE(button->onClick.remove(a));
    click();
    EXPECT_EQ(calls, "asbabb");
    button->onClick.set([&] { calls += "r"; });
    click();
    EXPECT_EQ(calls, "asbabbr");
    EXPECT_EQ(button->onClick.count(), 1u);

    button->interactable = false;
    click();
    EXPECT_EQ(calls, "asbabbr") << "a non-interactable button does not click";
    h.step(20);
    EXPECT_EQ(button->currentTint(), button->disabledColor);
}

TEST_F(UiEventTest, GroupsBlockOrPassThePointer) {
    auto* below = box("Below", canvas, {0, 0}, {200, 200})->addComponent<Button>();
    // Created after "Below" under the same canvas, so the popup lies on top and its button takes
    // the first tap. It has no Image itself; the pointer can hit only its child.
    SceneObject* groupObj = SceneObject::create("Popup", canvas);
    groupObj->rect().sizeDelta = {400, 400};
    auto* group = groupObj->addComponent<CanvasGroup>();
    auto* above = box("Above", groupObj, {0, 0}, {200, 200})->addComponent<Button>();
    h.step();
    auto tap = [&] {
        mouse("down", at({0, 0}));
        mouse("up", at({0, 0}));
    };
    tap();
    EXPECT_EQ(above->clickCount(), 1);
    EXPECT_EQ(below->clickCount(), 0);

    group->interactable = false;  // caught, but nothing reacts: not even what lies beneath
    h.step();                     // hit tests see the frame the child saw
    tap();
    EXPECT_EQ(above->clickCount(), 1);
    EXPECT_EQ(below->clickCount(), 0);
    // -1 stands for the mouse. It is still over UI because the switched-off button keeps catching
    // it, which is why "Below" got no tap.
    EXPECT_TRUE(EventSystem::isPointerOverUI(-1));

    // interactable stays false here, so the result shows that blocksRaycasts alone decides whether
    // the pointer reaches the button beneath.
    group->blocksRaycasts = false;  // passes through
    h.step();
    tap();
    EXPECT_EQ(below->clickCount(), 1);
    EXPECT_EQ(above->clickCount(), 1);
}

TEST_F(UiEventTest, TouchesClickAndACancelledTouchDoesNot) {
    auto* probe = box("Target", canvas, {0, 0}, {200, 200})->addComponent<UiProbe>();
    h.step();
    Input::injectTouch(1, TouchPhase::Began, at({0, 0}));
    h.step();
    EXPECT_TRUE(EventSystem::gestureStartedOnUI(0)) << "finger ids are handed out from 0";
    EXPECT_FALSE(EventSystem::gestureStartedOnUI(-1));
    // A second finger is ignored while the first one holds the gesture.
    Input::injectTouch(2, TouchPhase::Began, at({500, 300}));
    h.step();
    Input::injectTouch(1, TouchPhase::Ended, at({0, 0}));
    h.step();
    EXPECT_EQ(joined(probe->log), "down init up click");
    Input::injectTouch(2, TouchPhase::Ended, at({500, 300}));
    h.step(2);

    probe->log.clear();
    Input::injectTouch(3, TouchPhase::Began, at({0, 0}));
    h.step();
    // A cancelled touch still delivers "up", so the object can drop its pressed state, but no
    // "click".
    Input::injectTouch(3, TouchPhase::Canceled, at({0, 0}));
    h.step(2);
    EXPECT_EQ(joined(probe->log), "down init up");
    EXPECT_FALSE(EventSystem::gestureStartedOnUI(0));
}

TEST_F(UiEventTest, PointerOverUiFollowsWhatWasDrawn) {
    SceneObject* target = box("Target", canvas, {0, 0}, {200, 200});
    h.step();
    Input::injectMouse("move", at({0, 0}));
    h.step();
    EXPECT_TRUE(EventSystem::isPointerOverUI(-1));
    // The box spans 100 px each way from its centre, so (90, 90) is inside near the corner and
    // (110, 0) is 10 px outside.
    EXPECT_EQ(EventSystem::raycast(at({90, 90})).object, target);
    EXPECT_FALSE(EventSystem::raycast(at({110, 0})));
    EXPECT_FALSE(EventSystem::isPointerOverUI(4)) << "no such finger";
    target->getComponent<Image>()->raycastTarget = false;
    // No new mouse input: the step alone must bring the answer up to date under a resting pointer.
    h.step();
    EXPECT_FALSE(EventSystem::isPointerOverUI(-1));
}

TEST_F(UiEventTest, HoverEntersAndLeavesTheChain) {
    SceneObject* outer = box("Outer", canvas, {0, 0}, {400, 400});
    auto* outerProbe = outer->addComponent<UiProbe>();
    auto* innerProbe = box("Inner", outer, {0, 0}, {100, 100})->addComponent<UiProbe>();
    outerProbe->hover = innerProbe->hover = true;
    h.step();
    // Outer reaches 200 px from the centre and inner 50, so x 150 is over the outer box only.
    // Moving onto the inner one keeps the pointer within the outer, its parent, which therefore
    // gets no exit until x 500.
    mouse("move", at({150, 0}));
    mouse("move", at({0, 0}));
    mouse("move", at({150, 0}));
    mouse("move", at({500, 0}));
    EXPECT_EQ(joined(outerProbe->log), "enter exit");
    EXPECT_EQ(joined(innerProbe->log), "enter exit");
}

TEST_F(UiEventTest, PressedButtonShrinksWhenDrawnButStaysPressableToItsEdges) {
    SceneObject* obj = box("Button", canvas, {0, 0}, {200, 100});
    auto* button = obj->addComponent<Button>();
    button->pressedScale = 0.8f;
    h.step();
    // Half the full width is 100, half the drawn width at scale 0.8 is 80. A press at 95 is
    // therefore outside the shrunken picture but inside the real rectangle; hit tests on the drawn
    // size would lose it.
    mouse("down", at({95, 0}));  // near the right edge
    h.step();
    auto drawn = h.engine().screenRectOf(obj);
    ASSERT_TRUE(drawn);
    EXPECT_NEAR(drawn->w, 160, 0.5) << "drawn at 80 %";
    EXPECT_EQ(obj->localScale(), (Vec3{1, 1, 1})) << "the transform is left to game code";
    EXPECT_TRUE(button->isPressed()) << "still over it: hit tests see the full rectangle";
    mouse("up", at({95, 0}));
    EXPECT_EQ(button->clickCount(), 1);
    h.step();
    EXPECT_NEAR(h.engine().screenRectOf(obj)->w, 200, 0.5);
}

TEST_F(UiEventTest, ObjectsDestroyedMidGestureAreDroppedSafely) {
    SceneObject* view = box("View", canvas, {0, 0}, {400, 400});
    // The view is here to be the drag handler above the target, so that both the pressed object
    // and the one that would take the drag vanish. Null content gives it nothing to scroll.
    view->addComponent<ScrollRect>()->content = nullptr;
    SceneObject* target = box("Target", view, {0, 0}, {100, 100});
    target->addComponent<UiProbe>();
    h.step();
    mouse("down", at({0, 0}));
    // Both go between the press and the first move, child before parent. The move to 50 px then
    // passes the threshold with nobody left to take the drag.
    SceneObject::destroy(target);
    SceneObject::destroy(view);
    mouse("move", at({50, 0}));
    mouse("move", at({80, 0}));
    mouse("up", at({80, 0}));
    EXPECT_EQ(EventSystem::current()->currentGesture(), nullptr);
    // A new gesture works as before.
    auto* b = box("Button", canvas, {0, 0}, {100, 100})->addComponent<Button>();
    h.step();
    mouse("down", at({0, 0}));
    mouse("up", at({0, 0}));
    EXPECT_EQ(b->clickCount(), 1);
}

TEST_F(UiEventTest, FirstCanvasCreatesOneEventSystem) {
    h.step(3);
    // The first canvas comes from SetUp, and the test adds no event system itself, so the one
    // found here was made by the engine.
    auto systems = h.engine().world().findObjectsOfType<EventSystem>();
    ASSERT_EQ(systems.size(), 1u);
    EXPECT_EQ(systems[0]->object()->name(), "EventSystem");
    SceneObject* second = SceneObject::create("Canvas 2");
    second->addComponent<Canvas>();
    h.step(2);
    EXPECT_EQ(h.engine().world().findObjectsOfType<EventSystem>().size(), 1u);
}
