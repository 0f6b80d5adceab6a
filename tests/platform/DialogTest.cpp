// Native dialogs, the permission prompt and their remembered answers, through the real engine:
// drawn above the game, clicked with the mouse, the back key as a phone's.
#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/core/World.h"
#include "engine/data/Files.h"
#include "engine/data/Preferences.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Focus.h"
#include "game/host/KVAndroidApplication.h"
#include "game/host/KVSceneController.h"
#include "game/permission/KVPermission.h"
#include "game/services/KVNativePopupController.h"
#include "game/services/Localization.h"
#include "game/services/SimplePopup.h"
#include "platform/ParentalGate.h"
#include "platform/SystemDialog.h"
#include "platform/Toast.h"
#include "platform/internal/DesktopServices.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace Kestrova::Util;

namespace {

// Runs the dialogs above the real main menu, so a test can also see whether input leaks through to
// the game below.
struct DialogTest : ::testing::Test {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    void SetUp() override {
        ASSERT_TRUE(eng::SceneManager::loadNow("MainScene"));
        KVSceneController::Instance();
        h.step(2);
    }
    // Open dialogs, the toast and other platform state are static and would otherwise reach the
    // next test.
    void TearDown() override { pftest::resetPlatformStatics(); }

    // Clicks the centre of an active object with the mouse, as a user would.
    bool click(const std::string& path) {
        h.step();  // lay out and draw what just opened
        eng::SceneObject* o = eng::World::current()->find(path);
        if (!o) return false;
        auto r = h.engine().screenRectOf(o);
        if (!r) return false;
        // The rectangle is measured from the top of the screen and the mouse from the bottom, so y
        // is turned over. On a screen 720 high, a centre 100 from the top is clicked at 620.
        eng::Vec2 at{r->x + r->w / 2, eng::Screen::size().y - (r->y + r->h / 2)};
        eng::Input::injectMouse("down", at);
        h.step();
        eng::Input::injectMouse("up", at);
        h.step();
        return true;
    }
    void pressBack() {
        eng::Input::injectKey(eng::Key::Escape, true);
        h.step();
        eng::Input::injectKey(eng::Key::Escape, false);
        h.step(3);  // the main menu answers a released back key in the next frame
    }
    // Gives an empty string both for a missing button and for one without text, so a test for a
    // missing button should look up the object itself.
    std::string buttonText(const std::string& which) {
        eng::SceneObject* o = eng::World::current()->find("SystemDialog/Panel/Buttons/" + which + "/Text");
        if (!o) return "";
        const std::string* t = nullptr;
        // The assignment inside the condition is intended: the loop stops at the first component
        // that shows a text and leaves t pointing to it.
        for (auto& c : o->components())
            if ((t = c->shownText())) break;
        return t ? *t : "";
    }
};

}  // namespace

TEST_F(DialogTest, OneButtonDialogReadsOkAndBreaksLinesAndRunsItsActionOnce) {
    int ok = 0;
    // The message holds a backslash and the letter n as two characters, which the dialog must turn
    // into a real line break. Without a label the button reads the translated OK, and without a
    // cancel action there is no Cancel button.
    KVNativePopupController::ShowPopupCustom(
        "Message", std::string("first\\nsecond"), std::nullopt, std::nullopt, [&] { ++ok; }, nullptr);
    EXPECT_EQ(plat::SystemDialog::openCount(), 1);
    EXPECT_EQ(plat::SystemDialog::topTitle(), "Message");
    EXPECT_EQ(plat::SystemDialog::topMessage(), "first\nsecond");
    h.step();
    EXPECT_EQ(buttonText("OK"), Localization::GetTermTranslation("alert_button_ok"));
    EXPECT_EQ(eng::World::current()->find("SystemDialog/Panel/Buttons/Cancel"), nullptr);
    ASSERT_TRUE(click("SystemDialog/Panel/Buttons/OK"));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(plat::SystemDialog::openCount(), 0);
    // A few more frames show that the action is not run again after the dialog has closed.
    h.step(5);
    EXPECT_EQ(ok, 1);
}

// Two dialogs are opened on top of each other, and the answers are collected in one list so that
// their order can be checked too. The toast serves as the sign that the main menu has seen the
// back key.
TEST_F(DialogTest, DialogsStackAndTheBackKeyIsTheCancelOfTheTopOne) {
    std::vector<std::string> answers;
    KVNativePopupController::ShowPopupCustom(
        "First", std::string("two buttons"), std::nullopt, std::nullopt, [&] { answers.push_back("first ok"); },
        [&] { answers.push_back("first cancel"); });
    KVNativePopupController::ShowPopupCustom(
        "Second", std::string("one button"), std::nullopt, std::nullopt, [&] { answers.push_back("second ok"); },
        nullptr);
    EXPECT_EQ(plat::SystemDialog::openCount(), 2);
    EXPECT_EQ(plat::SystemDialog::topTitle(), "Second") << "the newer one is on top; none replaced";

    // A one-button dialog keeps the back key and stays; the main menu never sees the key.
    pressBack();
    EXPECT_EQ(plat::SystemDialog::topTitle(), "Second");
    EXPECT_TRUE(plat::Toast::current().empty()) << "no quit question under a dialog";

    ASSERT_TRUE(click("SystemDialog/Panel/Buttons/OK"));
    EXPECT_EQ(plat::SystemDialog::topTitle(), "First");
    pressBack();
    // The second dialog adds only its OK, since its back key did nothing. The first one adds its
    // cancel, run by the back key and not by a click.
    EXPECT_EQ(answers, (std::vector<std::string>{"second ok", "first cancel"}));
    EXPECT_EQ(plat::SystemDialog::openCount(), 0);
    EXPECT_TRUE(plat::Toast::current().empty());

    pressBack();  // no dialog: the back key reaches the game again
    EXPECT_FALSE(plat::Toast::current().empty());
}

TEST_F(DialogTest, ClicksOutsideTheDialogReachNothing) {
    int ok = 0;
    KVNativePopupController::ShowPopupCustom(
        "Message", std::string("text"), std::nullopt, std::nullopt, [&] { ++ok; }, nullptr);
    h.step();
    // Near the bottom left corner of the screen, away from the panel in the middle.
    eng::Vec2 corner{20, 20};
    eng::Input::injectMouse("down", corner);
    h.step();
    eng::Input::injectMouse("up", corner);
    h.step();
    EXPECT_EQ(plat::SystemDialog::openCount(), 1);
    EXPECT_TRUE(plat::SystemDialog::isModalOpen());
    EXPECT_EQ(ok, 0);
}

TEST_F(DialogTest, PermissionPromptAnswersAreRememberedAndARevokeReadsAsDenied) {
    auto* op = KVPermissionOperator::Instance();
    ASSERT_NE(op, nullptr);
    // Before any answer the camera is still to be asked for, while ATT counts as granted without a
    // prompt.
    EXPECT_EQ(op->CheckPermission(PermissionType::Camera), PermissionState::ShouldAsk);
    EXPECT_EQ(op->CheckPermission(PermissionType::ATT), PermissionState::Granted);

    // Refused.
    op->startRoutine(op->corPermissionRequest(PermissionType::Camera));
    // No frame has been stepped yet: the routine runs up to its first wait as soon as it is
    // started, so the prompt is already open.
    EXPECT_EQ(plat::SystemDialog::openCount(), 1);
    EXPECT_NE(plat::SystemDialog::topTitle().find("camera"), std::string::npos);
    ASSERT_TRUE(click("SystemDialog/Panel/Buttons/Cancel"));
    // Gives the waiting routine frames in which to notice the answer and store it.
    h.step(20);
    // The default of 2 is neither answer, so reading 0 proves that the refusal was stored and not
    // just missing.
    EXPECT_EQ(eng::Preferences::shared().getInt("Camera", 2), 0);
    EXPECT_EQ(op->CheckPermission(PermissionType::Camera), PermissionState::Denied);

    // Asked again, allowed.
    op->startRoutine(op->corPermissionRequest(PermissionType::Camera));
    // An earlier refusal does not keep the prompt from opening when the game asks again.
    ASSERT_TRUE(click("SystemDialog/Panel/Buttons/OK"));
    h.step(20);
    EXPECT_EQ(eng::Preferences::shared().getInt("Camera", 2), 1);
    EXPECT_EQ(op->CheckPermission(PermissionType::Camera), PermissionState::Granted);
    EXPECT_TRUE(eng::Files::exists(eng::DataFolder::path() / plat::internal::DesktopPermissions::kFileName));

    // Already granted: no prompt.
    op->startRoutine(op->corPermissionRequest(PermissionType::Camera));
    // A prompt would already be open here, as it was after the first request, so no frame is
    // needed to rule it out.
    EXPECT_EQ(plat::SystemDialog::openCount(), 0);

    // Revoked in the system settings later: Denied, never ShouldAsk again.
    ASSERT_TRUE(plat::Facilities::permissions().setState("android.permission.CAMERA", "revoked"));
    EXPECT_EQ(op->CheckPermission(PermissionType::Camera), PermissionState::Denied);
    // A state word that is not known is refused with false.
    EXPECT_FALSE(plat::Facilities::permissions().setState("android.permission.CAMERA", "maybe"));
}

// Follows the whole chain for the camera: explanation, system prompt, then the callback. The
// results list shows both what was answered and how often the callback ran.
TEST_F(DialogTest, PlatformPermissionCheckOfTheCamera) {
    auto* app = KVAndroidApplication::Instance();
    std::vector<bool> results;
    // Not granted: the explanation first, then the system prompt.
    app->PermissionCheck(KVPermissionDefine::Camera, [&](bool g) { results.push_back(g); });
    EXPECT_EQ(plat::SystemDialog::topTitle(), "Message");
    EXPECT_EQ(plat::SystemDialog::topMessage(), Localization::GetTermTranslation("camer_permission_denied"));
    ASSERT_TRUE(click("SystemDialog/Panel/Buttons/OK"));
    // The first OK leads straight to the system prompt, and the second one answers it. The
    // callback must run once for the chain, not once per dialog.
    EXPECT_NE(plat::SystemDialog::topTitle().find("camera"), std::string::npos);
    ASSERT_TRUE(click("SystemDialog/Panel/Buttons/OK"));
    EXPECT_EQ(results, (std::vector<bool>{true}));
    EXPECT_TRUE(app->IsPermission(KVPermissionDefine::Camera));

    // Granted: answered at once without any dialog.
    app->PermissionCheck(KVPermissionDefine::Camera, [&](bool g) { results.push_back(g); });
    // The callback runs inside the call itself, as no frame is stepped in between.
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    EXPECT_EQ(plat::SystemDialog::openCount(), 0);

    // Notification: never answered, never granted.
    app->PermissionCheck(KVPermissionDefine::Notification, [&](bool g) { results.push_back(g); });
    // Still the two camera answers, so the callback was not called for the notification.
    EXPECT_EQ(results.size(), 2u);
    EXPECT_FALSE(app->IsPermission(KVPermissionDefine::Notification));
}

// Passes the time in by hand, in seconds, so the reminders are tested without waiting. The fields
// are the id, the title, the text and the time at which it falls due.
TEST_F(DialogTest, RemindersReplaceByIdAndShowOnceWhenDue) {
    auto& n = plat::Facilities::notifications();
    n.schedule({1, "Puzzle Parade", "first text", 1000});
    n.schedule({2, "Puzzle Parade", "second", 5000});
    n.schedule({1, "Puzzle Parade", "first, again", 2000});  // same id: replaces, never piles up
    auto pending = n.pending();
    ASSERT_EQ(pending.size(), 2u);
    // The replacement stands behind the reminder with id 2, although it is due earlier: the list
    // is not in order of due time.
    EXPECT_EQ(pending[1].text, "first, again");

    uint64_t mark = eng::Trace::lastMark();
    // At 2500 only the reminder due at 2000 is shown, and the one due at 5000 stays pending. The
    // call at 2600 must not show the first again, so one trace entry is expected for both calls.
    n.deliverDue(2500);
    n.deliverDue(2600);
    auto shown = pftest::traced("notification", mark);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["text"], "first, again");
    EXPECT_EQ(plat::Toast::current(), "first, again") << "drawn by the engine while the game runs";
    ASSERT_EQ(n.pending().size(), 1u);
    mark = eng::Trace::lastMark();
    // This is 12200, two hours after the reminder was due. One that late is recorded as expired
    // and leaves the list.
    n.deliverDue(5000 + 2 * 3600);  // the game was not running when it fell due
    ASSERT_EQ(pftest::traced("notification", mark).size(), 1u);
    EXPECT_EQ(pftest::traced("notification", mark)[0]["event"], "expired");
    EXPECT_TRUE(n.pending().empty());

    auto file = eng::DataFolder::path() / plat::internal::DesktopNotifications::kFileName;
    // An array that is cut off in the middle, as a broken file would be. Reading it must give an
    // empty list and leave a .corrupt file beside it.
    eng::Files::writeAtomic(file, "[1, 2");
    EXPECT_TRUE(n.pending().empty());
    auto aside = file;
    // Appends to the file name itself, where the slash operator would make it a folder.
    aside += ".corrupt";
    EXPECT_TRUE(eng::Files::exists(aside));
    n.schedule({3, "Puzzle Parade", "after a broken file", 9000});
    EXPECT_EQ(n.pending().size(), 1u);
}

TEST_F(DialogTest, SimpleMessageBoxRunsOneActionThenHidesAndShowsOnlyItsNewButtons) {
    eng::SceneObject* host = eng::SceneObject::create("Popups");
    auto* box = host->addComponent<SimplePopup::SimplePopupManager>();
    ASSERT_EQ(SimplePopup::SimplePopupManager::Instance(), box);
    ASSERT_NE(box->_canvas, nullptr);
    std::vector<std::string> pressed;
    box->CreatePopup("Hello");
    box->AddButton("A", [&] { pressed.push_back("A"); });
    box->AddButton("B", [&] { pressed.push_back("B"); });
    box->ShowPopup();
    // At 60 frames a second the fade takes 30 frames, so 40 are enough.
    h.step(40);  // past the half-second fade
    EXPECT_TRUE(box->isShowing());
    eng::SceneObject* panel = box->_canvas->children()[0];
    ASSERT_EQ(panel->childCount(), 3);  // the message box and two buttons
    // The name of the button is read from the panel rather than assumed. Child 0 is the message
    // box, so child 1 is button A.
    std::string firstButton = "SimplePopupCanvas/Panel/" + panel->children()[1]->name();
    ASSERT_TRUE(click(firstButton));
    // Each click takes three frames, so this one lands well inside the fade. It still returns true
    // because the button is there to be hit, and the list of presses shows that it had no effect.
    ASSERT_TRUE(click(firstButton));  // fading out: a second press does nothing
    h.step(40);
    EXPECT_EQ(pressed, (std::vector<std::string>{"A"}));
    EXPECT_FALSE(box->isShowing());

    box->CreatePopup("Again");
    box->AddButton("C", [&] { pressed.push_back("C"); });
    box->ShowPopup();
    h.step(40);
    // The message box and C. The panel is the same object as before, so A and B must have been
    // removed from it.
    EXPECT_EQ(panel->childCount(), 2) << "the earlier buttons are gone";
}

namespace {
// The path of what the keyboard's focus is on ("-": nothing).
std::string focusedPath() {
    eng::SceneObject* f = eng::Focus::focused();
    return f ? f->path() : "-";
}
}  // namespace

// The dialogs with the keyboard's focus above the main menu: only their buttons can be reached
// while one is open, Enter answers the focused one, and the focus comes back to the menu when the
// dialog goes. The parental gate, an adult task, is never stepped.
TEST_F(DialogTest, OnlyTheDialogsButtonsAreReachedAndEnterAnswersTheFocusedOne) {
    h.pressKey(eng::Key::Right, 2);
    // Searching backwards from position 0 finds the text only at the very start, so this asks
    // whether the path begins with Canvas/. The dash for no focus fails it.
    ASSERT_EQ(focusedPath().rfind("Canvas/", 0), 0u) << "the ring on the menu first: " << focusedPath();
    int ok = 0, cancel = 0;
    KVNativePopupController::ShowPopupCustom(
        "Quit?", std::string("Leave the game?"), std::string("Yes"), std::string("No"), [&] { ++ok; },
        [&] { ++cancel; });
    h.step(3);
    for (auto* o : eng::Focus::candidates())
        EXPECT_EQ(o->path().rfind("SystemDialog/Panel/Buttons/", 0), 0u) << o->path() << " is below the dim";
    // The loop above would also pass on an empty list, so the count is checked as well.
    EXPECT_EQ(eng::Focus::candidates().size(), 2u);
    // OK is the right-hand button, Cancel left of it.
    h.pressKey(eng::Key::Right, 2);
    // The menu had the focus before, so the first arrow key must land inside the dialog and not
    // move on in the menu.
    EXPECT_EQ(focusedPath(), "SystemDialog/Panel/Buttons/OK");
    h.pressKey(eng::Key::Left, 2);
    EXPECT_EQ(focusedPath(), "SystemDialog/Panel/Buttons/Cancel");
    h.pressKey(eng::Key::Return, 2);
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(plat::SystemDialog::openCount(), 0);
    h.step(2);
    EXPECT_EQ(focusedPath().rfind("Canvas/", 0), 0u) << "back on the menu: " << focusedPath();
}

TEST_F(DialogTest, TheParentalGateIsNeverSteppedAndIsAnsweredWithTheDigits) {
    // Switch play on, one second a step, one switch. The ring has to be visible before the gate
    // opens, or its absence afterwards would prove nothing.
    eng::Focus::setSwitchPlay({true, 1.0f, 1});
    h.step(2);
    ASSERT_TRUE(eng::Focus::visible());
    bool passed = false;
    plat::ParentalGate::open([&](bool p) { passed = p; });
    h.step(2);
    EXPECT_FALSE(eng::Focus::visible()) << "no ring on an adult's task";
    EXPECT_TRUE(eng::Focus::candidates().empty());
    h.step(600);  // ten step times: nothing is stepped or chosen
    h.pressKey(eng::Key::Space, 2);
    EXPECT_TRUE(plat::ParentalGate::isOpen());
    // Space must neither answer the gate nor leave anything in its text.
    EXPECT_EQ(plat::ParentalGate::typedText(), "");
    // "Type six times four": the answer in digits, then Enter, as before.
    static const char* words[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    // The two factors, with -1 for not found yet. They are filled in order of size, not as they
    // stand in the question, which does not matter for a product.
    int a = -1, b = -1;
    for (int n = 0; n < 10; ++n) {
        std::string q = plat::ParentalGate::questionText();
        // The leading space makes the match begin at the start of a word. For "six times four" the
        // loop meets 4 first and puts it in a, then 6 in b, and the answer is 24.
        size_t at = q.find(std::string(" ") + words[n]);
        if (at == std::string::npos) continue;
        (a < 0 ? a : b) = n;
        // Each word is tried once, so a factor that occurs twice would leave b unset. For "three
        // times three" the second search starts behind the first match, sets b to 3, and the
        // answer is 9.
        if (q.find(std::string(" ") + words[n], at + 1) != std::string::npos) b = n;  // "three times three"
    }
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Types the product digit by digit: 24 becomes the keys for 2 and 4. This relies on the digit
    // keys following each other in the enum from Digit0.
    for (char c : std::to_string(a * b))
        h.pressKey(static_cast<eng::Key>(static_cast<int>(eng::Key::Digit0) + (c - '0')));
    h.pressKey(eng::Key::Return, 2);
    EXPECT_FALSE(plat::ParentalGate::isOpen());
    EXPECT_TRUE(passed);
    h.step(2);
    // Switch play was not set again, so the gate only held it back and did not turn it off.
    EXPECT_TRUE(eng::Focus::visible()) << "switch play goes on once the gate is answered";
}
