// The information popup through the real engine, headless: the menu's information button behind
// the parental gate opens it; the language list shows the six contents languages and the current
// one, a choice renames the menu and the popup at once, each page opens only after its own gate
// and only through the link opener, the parents' button follows its hook, and closing removes
// the whole popup.
#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/Preferences.h"
#include "engine/input/Input.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/base/GameData.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/host/KVSceneController.h"
#include "game/info/KVTBIDInfoPopup.h"
#include "game/parents/ParentsPage.h"
#include "game/scenes/MainScene.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/KVPopupManager.h"
#include "game/services/Localization.h"
#include "game/telemetry/KVFirebaseManager.h"
#include "game/touch/KVBaseFramework.h"
#include "platform/Device.h"
#include "platform/ParentalGate.h"
#include "platform/UrlOpener.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Taps.h"

using namespace Kestrova::Util;
using Kestrova::TBID::KVTBIDInfoPopup;

namespace {

// The three paths are built from one another and must stay in this order, as strings in one source
// file are initialised from top to bottom.
const std::string kPopup = "PopupLoginInfo_landscape";
const std::string kPanel = kPopup + "/Panel";
const std::string kDropdown = kPanel + "/language_dropdown";

// Each test starts on the real main menu in English. openPopup() goes through the information
// button and the gate like a parent would, and the checks then read the scene objects, the trace
// since `mark`, or what was drawn last.
struct InfoPopupTest : ::testing::Test {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    // Counting starts here. Tests move it forward when earlier events of the same kind must not be
    // counted again.
    uint64_t mark = 0;

    void SetUp() override {
        // Fixed before anything asks for a language, so the menu opens in English whatever machine
        // runs the tests.
        plat::Device::overrideLocale("en_US.UTF-8");
        KVLanguageManager::resetForTests();
        Localization::Reload();
        GameData::reset();
        KVFirebaseRemoteConfigManager::ActivateForTests({});
        // The hook is static and outlives a fixture; one left behind would show the parents'
        // button in a test that expects none.
        KVTBIDInfoPopup::onParentsRequested.clear();
        KVSceneController::Instance();
        ASSERT_TRUE(eng::SceneManager::loadNow("MainScene"));
        h.step(2);
        mark = eng::Trace::lastMark();
    }
    void TearDown() override {
        // A hook may hold a reference to a local variable of the test that set it, so it must be
        // gone before another test can call it. The language and locale are process-wide too and
        // are put back for the same reason.
        KVTBIDInfoPopup::onParentsRequested.clear();
        plat::Device::clearOverride();
        KVLanguageManager::resetForTests();
        Localization::Reload();
    }

    // Looks the path up from the root of the world and gives null if nothing is there. Results
    // should not be kept across a close, which removes the popup's objects.
    eng::SceneObject* find(const std::string& path) { return h.engine().world().find(path); }
    void tapAt(eng::Vec2 p) { testsupport::tapAt(h, p); }
    void tap(const std::string& path) { testsupport::tapPath(h, path); }
    // Press and release each get a frame of their own, so the game sees a full key press. Escape
    // stands for the back key.
    void pressBack() {
        eng::Input::injectKey(eng::Key::Escape, true);
        h.step();
        eng::Input::injectKey(eng::Key::Escape, false);
        h.step();
    }
    // Answers the open gate ("Type six times four", in the current language), rightly or not.
    void answerGate(bool right) {
        ASSERT_TRUE(plat::ParentalGate::isOpen());
        std::string question = plat::ParentalGate::questionText();
        // The question is solved by looking for each number word in its text: "six times four"
        // gives 1 * 4 * 6 = 24 and two words found.
        int product = 1, found = 0;
        for (int n = plat::ParentalGate::kMinFactor; n <= plat::ParentalGate::kMaxFactor; ++n) {
            std::string word = Localization::GetTermTranslation(plat::ParentalGate::numberTerm(n));
            if (word.empty())  // the gate reads a term without a text in English
                word =
                    Localization::GetTermTranslation(plat::ParentalGate::numberTerm(n), plat::SystemLanguage::English);
            // Every occurrence counts, so "four times four" gives 16 with two found. The search
            // goes on behind each match, and the check for an empty word prevents an endless loop,
            // as an empty string is found at every position.
            for (size_t at = question.find(word); !word.empty() && at != std::string::npos;
                 at = question.find(word, at + word.size()))
                product *= n, ++found;
        }
        // Anything but two words means the question was misread, for example because one number
        // word is part of another, and the product would be worthless.
        ASSERT_EQ(found, 2) << question;
        // One key is tapped for each digit: 24 taps Key2 and Key4. The wrong answer is one more,
        // here 25.
        for (char c : std::to_string(right ? product : product + 1))
            tap(std::string("ParentalGate/Panel/Keys/Key") + c);
        tap("ParentalGate/Panel/OK");
    }
    // Needs the main menu in front with no popup open, since it starts from the menu's button. A
    // test that opens it twice must first close it and let the closing finish.
    void openPopup() {
        tap("Canvas/InfoButton");
        answerGate(true);
        h.step();
        ASSERT_NE(find(kPopup), nullptr);
    }
    std::string text(const std::string& path) {
        eng::SceneObject* o = find(path);
        auto* t = o ? o->getComponent<eng::Text>() : nullptr;
        // The marker keeps a missing label apart from an empty one, which the test of the blank
        // row relies on.
        return t ? t->text : "<none>";
    }
    eng::Dropdown* dropdown() {
        eng::SceneObject* o = find(kDropdown);
        return o ? o->getComponent<eng::Dropdown>() : nullptr;
    }
    // The sign is what matters: a negative scale mirrors the arrow so that it points up. The popup
    // must be open, as the object found is used without a check.
    float arrowScaleY() { return find(kDropdown + "/Arrow")->localScale().y; }
    std::string titlePicture() {
        auto* title = find("Canvas/Title")->getComponent<eng::Image>();
        return title->sprite ? title->sprite->resourcePath() : "";
    }
    std::vector<nlohmann::json> opened() {
        std::vector<nlohmann::json> out;
        for (auto& e : eng::Trace::since(mark))
            if (e.kind == "open_url") out.push_back(e.data);
        return out;
    }
    // Counts events since the mark whose text field contains `value`. It matches parts of a text,
    // so "nSelectValue : 1" is not found in "nSelectValue : -1" but would be found in
    // "nSelectValue : 12". Fields that are absent or not strings are passed over.
    int count(const std::string& kind, const std::string& field, const std::string& value) {
        int n = 0;
        for (auto& e : eng::Trace::since(mark))
            if (e.kind == kind && e.data.contains(field) && e.data[field].is_string() &&
                e.data[field].get<std::string>().find(value) != std::string::npos)
                ++n;
        return n;
    }
};

}  // namespace

TEST_F(InfoPopupTest, OpensBehindTheGateWithItsTextsAndTheSixLanguages) {
    openPopup();
    EXPECT_TRUE(KVBaseFramework::isTouchBen);
    EXPECT_EQ(text(kPanel + "/popup_title"), "Settings");
    EXPECT_EQ(text(kPanel + "/group_label/label_language"), "Content language");
    EXPECT_EQ(text(kPanel + "/group_weblink/btn_policy/txt_policy"), "Privacy policy");
    EXPECT_EQ(text(kPanel + "/group_weblink/btn_license/txt_license"), "Open-source licences");
    EXPECT_EQ(text(kPanel + "/group_weblink/btn_terms/txt_terms"), "Terms of use");

    ASSERT_NE(dropdown(), nullptr);
    // Six languages and an empty seventh row. The order matters, since the dropdown's value is an
    // index into it: 0 is Korean, 1 English, 6 the blank row.
    EXPECT_EQ(dropdown()->options,
              (std::vector<std::string>{"한국어", "English", "中文", "日本語", "Español", "Português", ""}));
    EXPECT_EQ(dropdown()->value, 1) << "English, the current contents language, is marked";
    EXPECT_EQ(text(kDropdown + "/Label"), "English");
    EXPECT_EQ(count("log", "text", "nSelectValue : 1"), 1);
}

TEST_F(InfoPopupTest, AChosenLanguageRenamesTheMenuAndThePopupAtOnceAndTheArrowFollowsTheList) {
    openPopup();
    EXPECT_NE(titlePicture().find("res-en"), std::string::npos) << titlePicture();
    EXPECT_GT(arrowScaleY(), 0);

    tap(kDropdown);
    eng::SceneObject* list = find(kPopup + "/Dropdown List");
    ASSERT_NE(list, nullptr);
    EXPECT_LT(arrowScaleY(), 0) << "an open list turns the arrow up";

    // Every row sits inside the list's rounded border, clear of it on every side.
    const auto listRect = h.engine().screenRectOf(list);
    ASSERT_TRUE(listRect.has_value());
    eng::SceneObject* content = list->find("Content");
    ASSERT_NE(content, nullptr);
    // The blank row is an item as well, hence seven.
    ASSERT_EQ(content->childCount(), 7);
    for (int i = 0; i < content->childCount(); ++i) {
        auto row = h.engine().screenRectOf(content->child(i));
        ASSERT_TRUE(row.has_value());
        SCOPED_TRACE(content->child(i)->name());
        // All four gaps are measured in screen units. With a list from 100 to 400 and a row from
        // 112 to 382, the gaps are 12 and 18, and both pass.
        EXPECT_GE(row->x - listRect->x, 10.0f);
        EXPECT_GE(listRect->x + listRect->w - (row->x + row->w), 10.0f) << "the highlight stops short of the side";
        EXPECT_GE(row->y - listRect->y, 10.0f) << "the first row is clear of the top";
        EXPECT_GE(listRect->y + listRect->h - (row->y + row->h), 10.0f);
    }

    // An item's name holds its index, counted from zero, and its label, so the Japanese row is
    // number 3.
    auto r = h.engine().screenRectOf(find(kPopup + "/Dropdown List/Content/Item 3: 日本語"));
    ASSERT_TRUE(r.has_value());
    // Pressed and released by hand, so that exactly one frame runs between the release and the
    // checks that follow.
    eng::Input::injectTouch(0, eng::TouchPhase::Began, testsupport::inputOf(r->center()));
    h.step();
    eng::Input::injectTouch(0, eng::TouchPhase::Ended, testsupport::inputOf(r->center()));
    h.step();
    // In the frame of the choice: the contents language, the menu's title and the popup's texts.
    EXPECT_EQ(KVLanguageManager::ContentsLanguage(), plat::SystemLanguage::Japanese);
    EXPECT_NE(titlePicture().find("res-ja"), std::string::npos) << titlePicture();
    EXPECT_EQ(text(kPanel + "/popup_title"), "設定");
    EXPECT_EQ(text(kDropdown + "/Label"), "日本語");
    // The list itself may take one more frame to go away; the texts above may not.
    h.step();
    EXPECT_EQ(find(kPopup + "/Dropdown List"), nullptr);
    EXPECT_GT(arrowScaleY(), 0) << "a closed list turns the arrow back";

    // Tapping outside closes the list without a choice, and the arrow comes back too.
    tap(kDropdown);
    ASSERT_LT(arrowScaleY(), 0);
    tapAt({40, 40});
    h.step();
    EXPECT_EQ(find(kPopup + "/Dropdown List"), nullptr);
    EXPECT_GT(arrowScaleY(), 0);
    // Still the earlier choice, so closing from outside did not pick a row.
    EXPECT_EQ(KVLanguageManager::ContentsLanguage(), plat::SystemLanguage::Japanese);
}

// What a grown-up sees of the popup: how many of its draws show (alpha above zero) this frame.
int visibleDrawsOf(const std::string& root) {
    int n = 0;
    // This is the list of the last frame drawn, so a test must step once after a change before it
    // counts.
    for (auto& it : eng::Engine::instance()->lastDrawList().items()) {
        eng::SceneObject* o = it.owner ? it.owner->object() : nullptr;
        // The path has to begin with `root`, which takes in the popup and everything below it.
        // Draws without an owner are left out.
        if (o && it.color.a > 0.01f && o->path().rfind(root, 0) == 0) ++n;
    }
    return n;
}

TEST_F(InfoPopupTest, TheGateAndTheParentsPageOpenOverThePopupWithNothingOfItShowing) {
    // Set before the popup opens, because the parents' button is shown only when a hook is there.
    KVTBIDInfoPopup::onParentsRequested.set([] { game::parents::ParentsPage::Open(); });
    openPopup();
    // Makes the zeros below meaningful: the popup does draw something while nothing covers it.
    ASSERT_GT(visibleDrawsOf(kPopup), 0);
    eng::SceneObject* close = find(kPanel + "/btn_close");
    ASSERT_NE(close, nullptr);

    tap(kPanel + "/group_weblink/btn_policy");
    ASSERT_TRUE(plat::ParentalGate::isOpen());
    h.step();
    EXPECT_EQ(visibleDrawsOf(kPopup), 0) << "no close button peeking out behind the gate's";
    // A wrong answer closes the gate without opening a page, which leaves the popup alone to come
    // back.
    answerGate(false);
    h.step();
    EXPECT_GT(visibleDrawsOf(kPopup), 0) << "back once the gate is gone";
    tap(kPanel + "/btn_close");  // visible and touchable again
    // Closing is not finished at once; 40 frames are enough for the object to be gone from the
    // world.
    h.step(40);
    EXPECT_EQ(find(kPopup), nullptr);

    openPopup();
    tap(kPanel + "/ParentsButton");
    ASSERT_TRUE(game::parents::ParentsPage::IsOpen());
    h.step();
    EXPECT_EQ(visibleDrawsOf(kPopup), 0) << "nothing of the popup around the parents' page";
    // Closed by code, then given two frames so that the popup is shown and drawn again.
    game::parents::ParentsPage::Current()->Close();
    h.step(2);
    EXPECT_GT(visibleDrawsOf(kPopup), 0);
    KVTBIDInfoPopup::onParentsRequested.clear();
}

TEST_F(InfoPopupTest, TheBlankRowChangesNoLanguageButRefreshesTheMenu) {
    KVLanguageManager::ContentsLanguage(plat::SystemLanguage::Spanish);
    openPopup();
    EXPECT_EQ(dropdown()->value, 4);
    // Cleared, so only a refresh of the menu shows a title again.
    find("Canvas/Title")->getComponent<eng::Image>()->sprite = nullptr;
    // Set directly instead of through a touch. Row 6 has no language behind it, so the stored one
    // must stay.
    dropdown()->setValue(6);
    EXPECT_EQ(KVLanguageManager::ContentsLanguage(), plat::SystemLanguage::Spanish);
    EXPECT_NE(titlePicture().find("res-es"), std::string::npos) << "the menu's title was loaded again";
    EXPECT_EQ(count("log", "text", "6 id"), 1);
}

TEST_F(InfoPopupTest, AStoredLanguageOutsideTheSixMarksNoRow) {
    // An older install may hold any language number.
    eng::Preferences::shared().setInt("contentsLanguage", static_cast<int>(plat::SystemLanguage::French));
    // Drops the value held in memory, so that the next read takes the number just written to the
    // preferences.
    KVLanguageManager::contentslLanguage.reset();
    openPopup();
    // The lookup finds no row and logs -1, while the dropdown ends on index 6, so the two numbers
    // differ on purpose.
    EXPECT_EQ(count("log", "text", "nSelectValue : -1"), 1);
    EXPECT_EQ(dropdown()->value, 6) << "the blank row";
    EXPECT_EQ(text(kDropdown + "/Label"), "");
    EXPECT_EQ(text(kPanel + "/popup_title"), "Settings") << "a language without the popup's texts reads English";
}

TEST_F(InfoPopupTest, EachPageOpensOnlyAfterItsOwnGateThroughTheLinkOpener) {
    using Kestrova::Util::EngineEditor::KVSettingAppInfomation;
    auto& settings = KVSettingAppInfomation::Instance();
    // The expected address is the one from the settings plus the language code, "?lang=en" for
    // English contents.
    const struct {
        const char* button;
        std::string address;
    } cases[] = {
        {"btn_policy", settings.privacyPolicyUrl + "?lang=en"},
        {"btn_license", settings.openSourceLicenseUrl + "?lang=en"},
        {"btn_terms", settings.termsOfServiceUrl + "?lang=en"},
    };
    openPopup();
    // Leaves the opening of the popup behind, so that just the links opened by the loop are
    // counted.
    mark = eng::Trace::lastMark();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        std::string button = kPanel + "/group_weblink/" + c.button;
        tap(button);
        answerGate(false);
        EXPECT_TRUE(opened().empty()) << "a failed gate opens nothing";
        EXPECT_NE(find(kPopup), nullptr);
        EXPECT_TRUE(find(kPopup)->activeInHierarchy()) << "and leaves the popup as it was";

        // The same button again: the failed try must not have used it up, and a new gate has to be
        // answered.
        tap(button);
        answerGate(true);
        auto urls = opened();
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_EQ(urls[0]["url"], c.address);
        EXPECT_EQ(urls[0]["opened"], true);
        EXPECT_TRUE(plat::UrlOpener::isAllowed(c.address));
        // Without this, the second button would see the first one's link too and the count of one
        // would fail.
        mark = eng::Trace::lastMark();
    }
}

TEST_F(InfoPopupTest, TheParentsButtonFollowsItsHook) {
    openPopup();
    // The object exists but is switched off, so it is the active flag that is checked and not its
    // absence.
    EXPECT_FALSE(find(kPanel)->find("ParentsButton")->activeSelf()) << "no parents' page: no button";
    tap(kPanel + "/btn_close");
    h.step(40);

    int calls = 0;
    // The popup is opened again afterwards because the button's visibility is decided for a newly
    // opened popup. The lambda refers to the local counter, which lives until the end of the test.
    KVTBIDInfoPopup::onParentsRequested.set([&calls] { ++calls; });
    openPopup();
    ASSERT_NE(find(kPanel + "/ParentsButton"), nullptr);
    EXPECT_EQ(text(kPanel + "/ParentsButton/txt_parents"), "For parents");
    tap(kPanel + "/ParentsButton");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(plat::ParentalGate::isOpen()) << "the popup is already behind the gate";
}

TEST_F(InfoPopupTest, TheBackKeyAndTheCloseButtonRemoveTheWholePopup) {
    // Both ways run in one engine, so the second pass also shows that the first left the menu fit
    // for use.
    for (bool backKey : {true, false}) {
        SCOPED_TRACE(backKey ? "back key" : "close button");
        openPopup();
        mark = eng::Trace::lastMark();
        if (backKey)
            pressBack();
        else
            tap(kPanel + "/btn_close");
        EXPECT_EQ(count("sound", "clip", "Common/Sound/mover"), 1);
        eng::SceneObject* popup = find(kPopup);
        // Either result is fine right after the press: the popup may be gone already or hidden and
        // waiting for removal. The popup manager's list, however, must be empty at once.
        EXPECT_TRUE(popup == nullptr || !popup->activeSelf());
        EXPECT_TRUE(Kestrova::Dev::KVPopupManager::lstPopups().empty());
        h.step(40);
        EXPECT_EQ(h.engine().world().findObjectOfType<KVTBIDInfoPopup>(true), nullptr);
        // The same back press also goes back to the main menu, behind the loading screen.
        for (int i = 0; i < 600 && KVSceneController::isLoading(); ++i) h.step();
        EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainScene");
        EXPECT_FALSE(KVBaseFramework::isTouchBen) << "the menu takes touches again";
        // Lets the menu settle for a second before the next pass taps its information button.
        h.step(60);
    }
}
