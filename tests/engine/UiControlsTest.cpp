// Drop-downs and toggles under injected clicks: the drop-down's list object comes and goes, an
// option is chosen or the list is dismissed; toggles flip alone and in groups.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

// Each test gets its own fixture, and the engine is a member, so it already exists when SetUp()
// creates the canvas in it and starts afresh for the next test.
struct UiControlsTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    SceneObject* canvas = nullptr;

    void SetUp() override {
        canvas = SceneObject::create("Canvas");
        canvas->addComponent<Canvas>();
    }
    // Everything hangs directly under the canvas, so a box's position is also the argument that
    // tap() needs to hit its middle.
    SceneObject* box(const std::string& name, Vec2 pos, Vec2 size) {
        SceneObject* o = SceneObject::create(name, canvas);
        o->rect().anchoredPosition = pos;
        o->rect().sizeDelta = size;
        o->addComponent<Image>();
        return o;
    }
    // Takes a position relative to the canvas centre, which is (640, 360) on the 1280 × 720
    // screen. The canvas has no scaler, so units are pixels: {0, 200} is pressed at (640, 560).
    // Press and release are two separate frames.
    void tap(Vec2 anchored) {
        Vec2 p{640 + anchored.x, 360 + anchored.y};
        Input::injectMouse("down", p);
        h.step();
        Input::injectMouse("up", p);
        h.step();
    }
};

}  // namespace

// The list is opened three times and closed in three ways: by choosing an option, by pressing
// elsewhere and by disabling the drop-down. Each time the list object has to be gone from the
// canvas afterwards, not merely hidden.
TEST_F(UiControlsTest, DropdownListIsCreatedWhenOpenedAndDestroyedWhenClosed) {
    SceneObject* obj = box("Dropdown", {0, 200}, {300, 60});
    SceneObject* captionObj = SceneObject::create("Caption", obj);
    captionObj->rect().anchorMin = {0, 0};
    captionObj->rect().anchorMax = {1, 1};
    captionObj->rect().sizeDelta = {0, 0};
    auto* caption = captionObj->addComponent<Text>();
    auto* dd = obj->addComponent<Dropdown>();
    dd->options = {"한국어", "日本語", "中文", "English", "Español", "Português"};
    dd->optionLanguages = {"ko", "ja", "zh", "en", "es", "pt"};
    dd->captionText = caption;
    // The options were written straight into the field, so the caption is brought up to date by
    // hand.
    dd->refreshShownValue();
    // Collects each notification, so the later size check can show that dismissing the list
    // reported nothing new.
    std::vector<int> changes;
    dd->onValueChanged.add([&](int v) { changes.push_back(v); });
    h.step();
    EXPECT_EQ(caption->text, "한국어");

    tap({0, 200});
    ASSERT_TRUE(dd->isExpanded());
    SceneObject* list = canvas->find("Dropdown List");
    ASSERT_NE(list, nullptr) << "created under the canvas";
    EXPECT_EQ(list, dd->listObject());
    ASSERT_NE(canvas->find("Blocker"), nullptr);
    SceneObject* content = list->find("Content");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->childCount(), 6);
    // Each option carries its own language, and the second one is "ja", so its label has to use
    // the Japanese face whatever the other rows use.
    EXPECT_EQ(content->child(1)->find("Label")->getComponent<Text>()->face(), FontFace::Japanese);
    h.step();

    // Items are 60 high below the drop-down (whose bottom is at y 170): the third is centred at y 20.
    tap({0, 20});
    // Counting down from y 170 in rows of 60, the centres are at 140, 80 and 20, so this tap lands
    // on index 2.
    EXPECT_EQ(dd->value, 2);
    EXPECT_EQ(caption->text, "中文");
    EXPECT_EQ(caption->language, "zh");
    EXPECT_EQ(changes, (std::vector<int>{2}));
    EXPECT_FALSE(dd->isExpanded());
    EXPECT_EQ(canvas->find("Dropdown List"), nullptr) << "destroyed at the end of the frame it closed in";
    EXPECT_EQ(canvas->find("Blocker"), nullptr);

    // Dismissed by a press outside: no change, and what lay under the press is not touched.
    auto* other = box("Other", {400, -300}, {100, 100})->addComponent<Toggle>();
    h.step();
    tap({0, 200});
    ASSERT_TRUE(dd->isExpanded());
    h.step();
    tap({400, -300});
    // The closed state is visible straight after the tap; the test allows one more frame before it
    // expects the list object to be gone.
    EXPECT_FALSE(dd->isExpanded());
    EXPECT_FALSE(other->isOn);
    EXPECT_EQ(changes.size(), 1u);
    h.step();
    EXPECT_EQ(canvas->find("Dropdown List"), nullptr);

    // Disabling an open drop-down closes it.
    tap({0, 200});
    ASSERT_TRUE(dd->isExpanded());
    // Nothing is clicked here: deactivating the owner has to take down both the list and the
    // blocker, which live under the canvas and not under the drop-down itself.
    obj->setActive(false);
    h.step();
    EXPECT_EQ(canvas->find("Dropdown List"), nullptr);
    EXPECT_EQ(canvas->find("Blocker"), nullptr);
}

// Covers the limits: more options than fit, values outside the range, and no options at all.
TEST_F(UiControlsTest, LongDropdownListScrollsAndSetValueClamps) {
    SceneObject* obj = box("Dropdown", {0, 300}, {300, 50});
    auto* dd = obj->addComponent<Dropdown>();
    for (int i = 0; i < 20; ++i) dd->options.push_back("Option " + std::to_string(i));
    dd->maxVisibleItems = 4;
    dd->setValueWithoutNotify(15);
    h.step();
    tap({0, 300});
    ASSERT_TRUE(dd->listObject());
    // Rows are as high as the drop-down, so four visible ones make 4 × 50 = 200, where all twenty
    // would need 1000. The rest is reached through the ScrollRect.
    EXPECT_NEAR(dd->listObject()->rectSize().y, 200, 0.01);
    EXPECT_TRUE(dd->listObject()->getComponent<ScrollRect>() != nullptr);
    dd->hide();
    // Values are clamped to the valid indices, here 0 to 19: 99 becomes 19 and -4 becomes 0.
    dd->setValue(99);
    EXPECT_EQ(dd->value, 19);
    dd->setValue(-4);
    EXPECT_EQ(dd->value, 0);
    dd->clearOptions();
    dd->show();
    EXPECT_FALSE(dd->isExpanded()) << "nothing to choose";
}

// Toggle A is first used alone, where each tap flips it, and then joins a group with B and C,
// where turning one on turns the others off.
TEST_F(UiControlsTest, TogglesFlipAloneAndOneAtATimeInAGroup) {
    SceneObject* a = box("A", {-200, 0}, {80, 80});
    SceneObject* check = SceneObject::create("Check", a);
    auto* mark = check->addComponent<Image>();
    auto* ta = a->addComponent<Toggle>();
    ta->graphic = mark;
    std::vector<bool> values;
    ta->onValueChanged.add([&](bool on) { values.push_back(on); });
    h.step();
    // Only the Image component is switched off; the Check object itself stays in place.
    EXPECT_FALSE(mark->enabled()) << "check hidden while off";
    tap({-200, 0});
    EXPECT_TRUE(ta->isOn);
    EXPECT_TRUE(mark->enabled());
    tap({-200, 0});
    EXPECT_FALSE(ta->isOn);
    EXPECT_EQ(values, (std::vector<bool>{true, false}));

    auto* group = SceneObject::create("Group", canvas)->addComponent<ToggleGroup>();
    auto* tb = box("B", {0, 0}, {80, 80})->addComponent<Toggle>();
    auto* tc = box("C", {200, 0}, {80, 80})->addComponent<Toggle>();
    ta->setGroup(group);
    tb->setGroup(group);
    tc->setGroup(group);
    h.step();
    tap({0, 0});
    EXPECT_TRUE(tb->isOn);
    tap({200, 0});
    EXPECT_TRUE(tc->isOn);
    EXPECT_FALSE(tb->isOn) << "switched off by the group";
    // Tapping the toggle that is already on would flip it off if it stood alone. With
    // allowSwitchOff false the group refuses, and after it is set to true the same tap leaves the
    // whole group off.
    tap({200, 0});
    EXPECT_TRUE(tc->isOn) << "the group keeps one on";
    group->allowSwitchOff = true;
    tap({200, 0});
    EXPECT_FALSE(tc->isOn);
    EXPECT_FALSE(group->anyTogglesOn());
}
