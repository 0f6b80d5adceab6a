// The focus layer under injected keys, controller buttons and switches: a grid of buttons, a modal
// dim above them, a scrolling strip, the pointer taking over and the switch scan's timing.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

// Builds small canvases in code and steers the focus through injected input, then reads the result
// from Focus and from the clicked log. Every injection needs a frame stepped after it before the
// focus is read, which press and pad take care of; tests that hold a key or a stick inject and
// step by hand.
struct UiFocusTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    SceneObject* canvas = nullptr;
    std::string clicked;

    void SetUp() override {
        canvas = SceneObject::create("Canvas");
        canvas->addComponent<Canvas>();
    }
    // Without a parent the button goes on the shared canvas. Each click appends the name and a
    // space to clicked, so the log shows both order and repeats: two presses of A give "A A ".
    SceneObject* button(const std::string& name, Vec2 pos, SceneObject* parent = nullptr, Vec2 size = {120, 80}) {
        SceneObject* o = SceneObject::create(name, parent ? parent : canvas);
        o->rect().anchoredPosition = pos;
        o->rect().sizeDelta = size;
        o->addComponent<Image>();
        o->addComponent<Button>()->onClick.add([this, name] { clicked += name + " "; });
        return o;
    }
    // A 3 x 2 grid: top row A B C, bottom row D E F (A top left); E nearest the middle.
    void grid() {
        const char* names[] = {"A", "B", "C", "D", "E", "F"};
        // The column is i % 3 and the row i / 3, with y pointing up: i = 4 gives E at (0, -50),
        // while B sits at (0, 150), farther from the middle.
        for (int i = 0; i < 6; ++i) button(names[i], {-300.0f + 300.0f * (i % 3), 150.0f - 200.0f * (i / 3)});
        h.step();
    }
    void press(Key k) { h.pressKey(k); }
    // Down and up each get a frame of their own, so the press and the release are both seen.
    void pad(PadButton b) {
        Input::injectPadButton(b, true);
        h.step();
        Input::injectPadButton(b, false);
        h.step();
    }
    std::string focused() const {
        SceneObject* f = Focus::focused();
        return f ? f->name() : "-";
    }
};

}  // namespace

TEST_F(UiFocusTest, FirstKeyOnlyShowsTheFocusThenArrowsMoveToTheNearestInThatDirection) {
    grid();
    press(Key::Right);
    EXPECT_TRUE(Focus::visible());
    EXPECT_EQ(focused(), "E") << "the first press shows the focus in the middle and moves nothing";
    struct Case {
        Key key;
        const char* to;
    };
    // The repeated F and A entries are the grid's edges: with nothing further in that direction
    // the focus stays put and does not wrap.
    const Case moves[] = {{Key::Right, "F"}, {Key::Right, "F"}, {Key::Up, "C"},   {Key::Left, "B"},
                          {Key::Left, "A"},  {Key::Left, "A"},  {Key::Down, "D"}, {Key::Up, "A"}};
    for (const Case& c : moves) {
        press(c.key);
        EXPECT_EQ(focused(), c.to);
    }
    EXPECT_EQ(clicked, "") << "moving never presses";
    press(Key::Return);
    press(Key::Space);
    EXPECT_EQ(clicked, "A A ");
}

TEST_F(UiFocusTest, AHeldArrowRepeatsAfterAPauseAndStopsWhenLetGo) {
    // A row of six: holding Right walks it as a held key types on.
    for (int i = 0; i < 6; ++i) button("R" + std::to_string(i), {-500.0f + 200.0f * i, 0});
    h.step();
    press(Key::Left);  // shows the ring
    // The middle of the screen falls between R2 at -100 and R3 at 100. Three steps reach R0 from
    // either, so the test does not depend on which one was shown first.
    for (int i = 0; i < 3; ++i) press(Key::Left);
    ASSERT_EQ(focused(), "R0");
    // Injected directly rather than through press, since the key has to stay down over many
    // frames.
    Input::injectKey(Key::Right, true);
    h.step();
    EXPECT_EQ(focused(), "R1");
    h.step(24);  // 0.4 s: no repeat yet
    EXPECT_EQ(focused(), "R1");
    h.step(4);  // 0.47 s
    EXPECT_EQ(focused(), "R2");
    h.step(8);  // every 0.12 s after
    EXPECT_EQ(focused(), "R3");
    Input::injectKey(Key::Right, false);
    h.step(60);
    EXPECT_EQ(focused(), "R3");
}

TEST_F(UiFocusTest, TabStepsInReadingOrderAndShiftTabBackWrappingRound) {
    grid();
    press(Key::Tab);  // shows E
    std::string seen;
    for (int i = 0; i < 3; ++i) {
        press(Key::Tab);
        seen += focused();
    }
    // Reading order is A to F, so from E three steps give F, then A by wrapping, then B. Going
    // back from B gives A, F, E.
    EXPECT_EQ(seen, "FAB");
    Input::injectKey(Key::Shift, true);
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        press(Key::Tab);
        seen += focused();
    }
    Input::injectKey(Key::Shift, false);
    EXPECT_EQ(seen, "AFE");
}

TEST_F(UiFocusTest, AModalDimLeavesOnlyItsOwnButtonsAndClosingItReturnsToTheScreen) {
    grid();
    press(Key::Right);
    SceneObject* dialog = SceneObject::create("Dialog");
    dialog->addComponent<Canvas>()->sortingOrder = 10;
    // Anchors at opposite corners with a zero sizeDelta stretch the dim over the whole canvas, so
    // it covers every button of the grid below.
    SceneObject* dim = SceneObject::create("Dim", dialog);
    dim->rect().anchorMin = {0, 0};
    dim->rect().anchorMax = {1, 1};
    dim->rect().sizeDelta = {0, 0};
    dim->addComponent<Image>()->color = {0, 0, 0, 0.5f};
    button("OK", {60, 0}, dialog);
    button("Cancel", {-240, 0}, dialog);
    h.step(2);
    auto names = [] {
        std::string s;
        for (auto* o : Focus::candidates()) s += o->name() + " ";
        return s;
    };
    // OK was created first, yet Cancel is listed first: candidates follow the position on screen,
    // left to right, not the order of creation.
    EXPECT_EQ(names(), "Cancel OK ");
    // The ring was on E at (0, -50). OK at (60, 0) is about 78 units away, Cancel at (-240, 0)
    // about 245.
    EXPECT_EQ(focused(), "OK") << "the focus lost below moves to the nearest button of the dialog";
    press(Key::Left);
    press(Key::Return);
    EXPECT_EQ(clicked, "Cancel ");
    SceneObject::destroy(dialog);
    h.step(2);
    EXPECT_EQ(names(), "A B C D E F ");
    // From Cancel at (-240, 0), D at (-300, -50) is about 78 units away and A at (-300, 150) about
    // 162.
    EXPECT_EQ(focused(), "D") << "the nearest to where the ring was, on Cancel";
}

TEST_F(UiFocusTest, ThePointerHidesTheRingAndABlockerPutsTheFocusToSleep) {
    grid();
    press(Key::Down);
    ASSERT_TRUE(Focus::visible());
    // This corner is clear of the grid, so the click hides the ring without pressing a button.
    Input::injectMouse("down", {10, 10});
    h.step();
    Input::injectMouse("up", {10, 10});
    h.step();
    EXPECT_FALSE(Focus::visible());
    press(Key::Return);  // shows it again, presses nothing
    EXPECT_TRUE(Focus::visible());
    EXPECT_EQ(clicked, "");

    SceneObject* gate = SceneObject::create("Gate");
    gate->addComponent<FocusBlocker>();
    h.step();
    // Only one frame is stepped with the key down, because getKeyDown below is true just in the
    // frame of the press.
    Input::injectKey(Key::Return, true);
    h.step();
    EXPECT_FALSE(Focus::visible());
    EXPECT_TRUE(Input::getKeyDown(Key::Return)) << "asleep, the focus leaves Enter to its owner";
    Input::injectKey(Key::Return, false);
    h.step();
    EXPECT_EQ(clicked, "");
}

TEST_F(UiFocusTest, ControllerMovesWithDpadAndStickPressesWithAAndBIsBack) {
    grid();
    pad(PadButton::DpadLeft);
    EXPECT_EQ(focused(), "E");
    pad(PadButton::DpadLeft);
    EXPECT_EQ(focused(), "D");
    // The stick leans past 0.6 to press and must come back under 0.3 before it presses again.
    Input::injectPadStick({0.7f, 0});
    h.step();
    // 0.4 is below the press level but above the release level, so the stick still counts as
    // pressed and the 0.8 that follows is no new step.
    Input::injectPadStick({0.4f, 0});
    h.step();
    Input::injectPadStick({0.8f, 0});
    h.step();
    EXPECT_EQ(focused(), "E") << "no second step without coming back";
    Input::injectPadStick({0.1f, 0});
    h.step();
    Input::injectPadStick({0.9f, 0});
    h.step();
    EXPECT_EQ(focused(), "F");
    pad(PadButton::A);
    EXPECT_EQ(clicked, "F ");

    // B is left held, so that the controller disappears in the middle of a press.
    Input::injectPadButton(PadButton::B, true);
    h.step();
    EXPECT_TRUE(Input::getKeyDown(Key::Back));
    // Unplugged while held: B and the back key are let go.
    Input::injectPadConnected(false);
    h.step();
    EXPECT_TRUE(Input::getKeyUp(Key::Back));
    EXPECT_FALSE(Input::getPadButton(PadButton::B));
    EXPECT_EQ(Input::gamepadCount(), 0);
}

TEST_F(UiFocusTest, FocusOnACardOutsideAScrollingStripScrollsItIntoView) {
    SceneObject* view = SceneObject::create("Strip", canvas);
    view->rect().sizeDelta = {1000, 200};
    view->addComponent<Image>();
    SceneObject* content = SceneObject::create("Content", view);
    content->rect().pivot = {0, 0.5f};
    content->rect().anchoredPosition = {-500, 0};
    content->rect().sizeDelta = {3000, 200};
    auto* scroll = view->addComponent<ScrollRect>();
    scroll->content = content;
    scroll->vertical = false;
    // Positions count from the centre of the 3000-unit content, hence the -1500: Card0 lies 150
    // from its left edge. That edge starts on the strip's own, at screen x 140, so Card3 is
    // centred at 1190, past the right edge at 1140.
    for (int i = 0; i < 10; ++i) button("Card" + std::to_string(i), {150.0f + 300.0f * i - 1500.0f, 0}, content);
    h.step(2);
    press(Key::Right);
    for (int i = 0; i < 4; ++i) press(Key::Right);
    h.step(30);
    std::string name = focused();
    // Checks that the name starts with "Card"; the "-" that focused gives for no focus would fail
    // here.
    ASSERT_EQ(name.rfind("Card", 0), 0u);
    auto r = Focus::focusedRect();
    ASSERT_TRUE(r);
    EXPECT_GE(r->x, 140) << name;
    EXPECT_LE(r->x + r->w, 1140) << name << ": inside the strip's 1000 px";
}

TEST_F(UiFocusTest, OneSwitchStepsByItselfWaitsLongerFirstAndPausesAfterAChoice) {
    grid();
    // One switch with an interval of 1 s: the ring walks by itself and the switch only selects.
    Focus::setSwitchPlay({true, 1.0f, 1});
    h.step();
    EXPECT_TRUE(Focus::visible()) << "switch play shows the ring without a press";
    EXPECT_EQ(focused(), "E");
    h.step(100);  // 1.7 s: the first step waits twice the interval
    EXPECT_EQ(focused(), "E");
    // 130 frames, about 2.2 s, have now passed: beyond the doubled first wait of 2 s, but short of
    // the second step at 3 s.
    h.step(30);
    EXPECT_EQ(focused(), "F");
    h.step(60);
    EXPECT_EQ(focused(), "A") << "round the Tab order";
    press(Key::Space);
    EXPECT_EQ(clicked, "A ");
    h.step(100);
    EXPECT_EQ(focused(), "A") << "a pause after the choice";
    h.step(30);
    EXPECT_EQ(focused(), "B");
    // A whole minute of scanning passes without a press, and the log must not grow.
    h.step(60 * 60);
    EXPECT_EQ(clicked, "A ") << "a slow child is never hurried into a choice";
}

TEST_F(UiFocusTest, TwoSwitchesStepOnlyWhenAskedAndSelectWithTheOther) {
    grid();
    Focus::setSwitchPlay({true, 1.0f, 2});
    // Ten seconds at an interval of 1 s would move a one-switch scan many times; with two switches
    // the ring has to wait.
    h.step(600);
    EXPECT_EQ(focused(), "E");
    // Space steps here, although with one switch it selects. Space and then X on the controller
    // are two steps, E to F to A, and Return is the switch that selects.
    press(Key::Space);
    pad(PadButton::X);
    EXPECT_EQ(focused(), "A");
    press(Key::Return);
    EXPECT_EQ(clicked, "A ");
}
