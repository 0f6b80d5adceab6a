// The "UIDemo" scene as a child would use it: scroll the strip, tap a picture, pick a language,
// make the character jump.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/demo/DemoCharacter.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Taps.h"

using namespace eng;

namespace {

// Loads the UIDemo scene afresh for each test, drives it with injected mouse events and checks
// components found by their scene paths. centreOf turns a path into a point, and tap or mouse
// injects there and steps the frames in which the UI reacts.
struct UiDemoSceneTest : ::testing::Test {
    testsupport::HeadlessEngine h{testsupport::HeadlessOptions{1280, 720, true}};
    World& world() { return h.engine().world(); }

    void SetUp() override {
        ASSERT_TRUE(SceneManager::loadNow("UIDemo"));
        h.step(2);
    }
    // EXPECT does not end the test, so a missing object goes on as a null pointer and has to be
    // handled; without a rectangle the result is a zero point. inputOf converts the screen centre
    // into the coordinates injectMouse takes.
    Vec2 centreOf(const std::string& path) {
        SceneObject* o = world().find(path);
        EXPECT_NE(o, nullptr) << path;
        auto r = o ? h.engine().screenRectOf(o) : std::nullopt;
        if (!r) return {};
        return testsupport::inputOf(r->center());
    }
    void mouse(const char* action, Vec2 p, int frames = 1) {
        Input::injectMouse(action, p);
        h.step(frames);
    }
    // Press and release land in separate frames, because mouse steps after each event.
    void tap(Vec2 p) {
        mouse("down", p);
        mouse("up", p);
    }
};

}  // namespace

TEST_F(UiDemoSceneTest, StripScrollsAndItsButtonsClick) {
    SceneObject* content = world().find("Canvas/Scroll View/Content");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->childCount(), 14);
    Text* status = world().find("Canvas/Panel/Status")->getComponent<Text>();

    Vec2 first = centreOf("Canvas/Scroll View/Content/Button 2");
    tap(first);
    EXPECT_EQ(status->text, "▶ 2");

    float x0 = content->anchoredPosition().x;
    mouse("down", first);
    // Ten moves of 30 px, one a frame, add up to 300 px. Asking for more than 250 leaves room for
    // the part of the drag spent on the threshold.
    for (int i = 1; i <= 10; ++i) mouse("move", first - Vec2{30.0f * i, 0});
    mouse("up", first - Vec2{300, 0}, 60);
    EXPECT_LT(content->anchoredPosition().x, x0 - 250) << "dragged and carried on";
    EXPECT_EQ(status->text, "▶ 2") << "the drag clicked nothing";
}

TEST_F(UiDemoSceneTest, LanguageDropdownAndToggleReport) {
    auto* dd = world().find("Canvas/Panel/Dropdown")->getComponent<Dropdown>();
    Text* greeting = world().find("Canvas/Panel/Greeting")->getComponent<Text>();
    tap(centreOf("Canvas/Panel/Dropdown"));
    ASSERT_TRUE(dd->isExpanded());
    h.step();
    // The open list hangs under Canvas, not under the Dropdown object. The item's name carries its
    // index, 1, which is what value must become.
    tap(centreOf("Canvas/Dropdown List/Content/Item 1: 日本語"));
    EXPECT_EQ(dd->value, 1);
    EXPECT_EQ(greeting->face(), FontFace::Japanese);
    EXPECT_EQ(world().find("Canvas/Panel/Dropdown/Caption")->getComponent<Text>()->text, "日本語");

    auto* toggle = world().find("Canvas/Panel/Toggle")->getComponent<Toggle>();
    EXPECT_TRUE(toggle->isOn);
    tap(centreOf("Canvas/Panel/Toggle/Box"));
    EXPECT_FALSE(toggle->isOn);
    EXPECT_EQ(world().find("Canvas/Panel/Status")->getComponent<Text>()->text, "♪ OFF");
}

TEST_F(UiDemoSceneTest, CharacterButtonsPlayItsStates) {
    SceneObject* character = world().find("Character");
    ASSERT_NE(character, nullptr) << "the Prefabs/demo/Character instance";
    ASSERT_NE(world().find("DragBox"), nullptr) << "the Prefabs/demo/DragBox instance";
    auto* c = character->getComponent<DemoCharacter>();
    ASSERT_NE(c, nullptr);
    tap(centreOf("Canvas/Character Buttons/Spin"));
    h.step(2);
    EXPECT_EQ(c->currentState(), "spin");
    // At 60 frames a second this is 1.5 s without input, so nothing but the character itself can
    // end the spin.
    h.step(90);
    EXPECT_EQ(c->currentState(), "idle") << "back by itself";
}
