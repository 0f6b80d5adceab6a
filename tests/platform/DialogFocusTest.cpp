// The system-style dialogs answered with the keyboard's focus above the main menu: only their
// buttons can be reached while one is open, Enter answers the focused one, and the focus comes
// back to the menu when the dialog goes. The parental gate, an adult task, is never stepped.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Focus.h"
#include "game/scenes/KVSceneController.h"
#include "game/services/KVNativePopupController.h"
#include "platform/ParentalGate.h"
#include "platform/SystemDialog.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace Kestrova::Util;

namespace {

struct DialogFocusTest : ::testing::Test {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};

    void SetUp() override {
        ASSERT_TRUE(eng::SceneManager::loadNow("MainScene"));
        KVSceneController::Instance();
        h.step(2);
    }
    void TearDown() override { pftest::resetPlatformStatics(); }

    void press(eng::Key k) {
        eng::Input::injectKey(k, true);
        h.step();
        eng::Input::injectKey(k, false);
        h.step(2);
    }
    std::string focused() const {
        eng::SceneObject* f = eng::Focus::focused();
        return f ? f->path() : "-";
    }
};

}  // namespace

TEST_F(DialogFocusTest, OnlyTheDialogsButtonsAreReachedAndEnterAnswersTheFocusedOne) {
    press(eng::Key::Right);
    ASSERT_EQ(focused().rfind("Canvas/", 0), 0u) << "the ring on the menu first: " << focused();
    int ok = 0, cancel = 0;
    KVNativePopupController::ShowPopupCustom(
        "Quit?", std::string("Leave the game?"), std::string("Yes"), std::string("No"), [&] { ++ok; },
        [&] { ++cancel; });
    h.step(3);
    for (auto* o : eng::Focus::candidates())
        EXPECT_EQ(o->path().rfind("SystemDialog/Panel/Buttons/", 0), 0u) << o->path() << " is below the dim";
    EXPECT_EQ(eng::Focus::candidates().size(), 2u);
    // OK is the right-hand button, Cancel left of it.
    press(eng::Key::Right);
    EXPECT_EQ(focused(), "SystemDialog/Panel/Buttons/OK");
    press(eng::Key::Left);
    EXPECT_EQ(focused(), "SystemDialog/Panel/Buttons/Cancel");
    press(eng::Key::Return);
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(plat::SystemDialog::openCount(), 0);
    h.step(2);
    EXPECT_EQ(focused().rfind("Canvas/", 0), 0u) << "back on the menu: " << focused();
}

TEST_F(DialogFocusTest, TheParentalGateIsNeverSteppedAndIsAnsweredWithTheDigits) {
    eng::Focus::setSwitchPlay({true, 1.0f, 1});
    h.step(2);
    ASSERT_TRUE(eng::Focus::visible());
    bool passed = false;
    plat::ParentalGate::open([&](bool p) { passed = p; });
    h.step(2);
    EXPECT_FALSE(eng::Focus::visible()) << "no ring on an adult's task";
    EXPECT_TRUE(eng::Focus::candidates().empty());
    h.step(600);  // ten step times: nothing is stepped or chosen
    press(eng::Key::Space);
    EXPECT_TRUE(plat::ParentalGate::isOpen());
    EXPECT_EQ(plat::ParentalGate::typedText(), "");
    // "Type six times four": the answer in digits, then Enter, as before.
    static const char* words[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    int a = -1, b = -1;
    for (int n = 0; n < 10; ++n) {
        std::string q = plat::ParentalGate::questionText();
        size_t at = q.find(std::string(" ") + words[n]);
        if (at == std::string::npos) continue;
        (a < 0 ? a : b) = n;
        if (q.find(std::string(" ") + words[n], at + 1) != std::string::npos) b = n;  // "three times three"
    }
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    for (char c : std::to_string(a * b)) press(static_cast<eng::Key>(static_cast<int>(eng::Key::Digit0) + (c - '0')));
    press(eng::Key::Return);
    EXPECT_FALSE(plat::ParentalGate::isOpen());
    EXPECT_TRUE(passed);
    h.step(2);
    EXPECT_TRUE(eng::Focus::visible()) << "switch play goes on once the gate is answered";
}
