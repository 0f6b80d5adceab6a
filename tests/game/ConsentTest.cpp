// The one-time consent and the permission notice in a headless engine, driven by touches: the
// confirm is usable exactly while all three boxes are ticked, the consent is saved before its
// callback runs, each link opens its page only behind the parental gate; the notice lays out its
// rows from the app settings, stops the game clock while it is up and leads to the main menu.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Weak.h"
#include "engine/core/World.h"
#include "engine/data/Files.h"
#include "engine/data/Preferences.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/host/KVSceneController.h"
#include "game/permission/KVPermissionNotice.h"
#include "game/permission/PolicyPopup.h"
#include "game/services/KVResourceLoader.h"
#include "game/services/Localization.h"
#include "platform/Device.h"
#include "platform/ParentalGate.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Taps.h"

using namespace Kestrova::Util;
using eng::SceneObject;

namespace {

// Both suites below build on this fixture. start() replaces the headless engine, and the tests
// drive it by taps and read the outcome from its world, the preferences and the trace. The locale,
// the gate's texts and the app settings are set through static calls outside the engine, so a new
// engine does not reset them and TearDown has to put them back.
struct ConsentFixture : ::testing::Test {
    std::unique_ptr<testsupport::HeadlessEngine> h;
    std::optional<plat::ParentalGate::Localizer> gameTexts_;  // the game's gate texts, put back after

    void SetUp() override { start({}); }
    // The engine is destroyed first and the overrides are lifted afterwards, so no live scene sees
    // them change. The texts are reloaded after the locale override is cleared, otherwise they
    // would be read in the test's locale again.
    void TearDown() override {
        h.reset();
        if (gameTexts_) plat::ParentalGate::setLocalizer(std::move(*gameTexts_));  // later tests read them
        plat::Device::clearOverride();
        EngineEditor::KVSettingAppInfomation::Reset();
        Localization::Reload();
    }
    // A test may call this again for another language or screen size. The locale is set before the
    // texts are reloaded and before the engine exists, so the new world starts in that language
    // from its first frame.
    void start(testsupport::HeadlessOptions o, const char* locale = "en_US.UTF-8") {
        // The old engine has to go before the new one is built. Assigning to h alone would
        // construct the second engine while the first still lives.
        h.reset();
        plat::Device::overrideLocale(locale);
        Localization::Reload();
        o.builtInAssets = true;
        h = std::make_unique<testsupport::HeadlessEngine>(o);
        // The gate asks in English whatever the locale is, because answerGate finds the two
        // factors by their English words.
        auto previous = plat::ParentalGate::setLocalizer({});  // English texts
        // Kept from the first start() only. A second start gets back the empty localizer that the
        // first one installed, and storing that would lose the game's own texts.
        if (!gameTexts_) gameTexts_ = std::move(previous);
        KVSceneController::Instance();
        h->step();
    }
    SceneObject* find(const std::string& path) { return h->engine().world().find(path); }
    void tapAt(eng::Vec2 topLeft) { testsupport::tapAt(*h, topLeft); }
    void tap(const std::string& path) { testsupport::tapPath(*h, path); }
};

// ---- consent ----------------------------------------------------------------------------------

struct ConsentTest : ConsentFixture {
    // One entry for each callback, so comparing the whole list also shows that an answer did not
    // come twice.
    std::vector<bool> answers;
    // Neither the saved 1 nor the default 0, so a callback that never ran cannot pass for either.
    int agreedAtCallback = -1;
    std::string fileAtCallback;

    // The callback copies the preference and the preferences file at the moment it runs. Reading
    // them after the tap would not show whether the save came before or after the callback.
    PolicyPopup* open() {
        PolicyPopup* p = PolicyPopup::Open([this](bool ok) {
            answers.push_back(ok);
            agreedAtCallback = eng::Preferences::shared().getInt(PolicyPopup::kPolicyAgreeKey, 0);
            // A missing file becomes an empty text, so the later search for the key fails as a
            // normal expectation.
            fileAtCallback = eng::Files::readText(h->data().path() / eng::Preferences::kFileName).value_or("");
        });
        h->step(2);
        return p;
    }
    static std::string row(const char* name) { return std::string("PolicyCanvas/root/checklist/") + name; }
    void tick(const char* name) { tap(row(name) + "/check_btn"); }
    // The popup must be open: after it closes, the lookup gives null and the dereference fails.
    bool confirmUsable() {
        auto* b = find("PolicyCanvas/root/ok_btn")->getComponent<eng::Button>();
        return b->isInteractable();
    }
    // The hint is dereferenced even when it is expected to be gone, so hiding it has to mean
    // deactivating the object, not destroying it.
    bool hintShown() { return find("PolicyCanvas/root")->find("hint")->activeInHierarchy(); }
    // Types the answer of the gate's question on the keyboard (or a wrong one) and presses Enter.
    void answerGate(bool right) {
        std::istringstream in(plat::ParentalGate::questionText());
        static const char* words[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
        std::vector<int> found;
        // Splits the question at white space and keeps the words that equal a digit word. With
        // "three" and "four" in it, found is {3, 4}: the right answer is 12 and the wrong one 13.
        // A factor in capitals or with a question mark attached would not match, which the count
        // check below reports.
        for (std::string w; in >> w;)
            for (int i = 0; i < 10; ++i)
                if (w == words[i]) found.push_back(i);
        // ASSERT leaves this helper only. The calling test goes on with the gate still unanswered.
        ASSERT_EQ(found.size(), 2u) << plat::ParentalGate::questionText();
        int answer = found[0] * found[1] + (right ? 0 : 1);
        // Relies on the ten digit keys following each other in the enum: '7' - '0' is 7, which
        // gives the key seven places after Digit0.
        for (char c : std::to_string(answer))
            press(static_cast<eng::Key>(static_cast<int>(eng::Key::Digit0) + (c - '0')));
        press(eng::Key::Return);
    }
    // Down and up each get a frame of their own. Without that, a repeated digit, as in 55 for the
    // wrong answer to six times nine, could be taken for one press.
    void press(eng::Key k) {
        eng::Input::injectKey(k, true);
        h->step();
        eng::Input::injectKey(k, false);
        h->step();
    }
};

TEST_F(ConsentTest, ConfirmIsUsableExactlyWhileAllThreeBoxesAreTicked) {
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(PolicyPopup::IsOpen());
    EXPECT_FALSE(confirmUsable());
    tap("PolicyCanvas/root/ok_btn");
    EXPECT_TRUE(answers.empty()) << "a greyed confirm does nothing";

    tick("privacy");
    tick("terms");
    EXPECT_FALSE(confirmUsable());
    EXPECT_TRUE(hintShown());
    tick("terms_app");
    EXPECT_TRUE(confirmUsable());
    EXPECT_FALSE(hintShown()) << "nothing left to tick, so the hint goes";
    tick("terms");  // unticked again
    EXPECT_FALSE(confirmUsable());
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(PolicyPopup::Instacne->nCheckCount, 2);
    tap("PolicyCanvas/root/ok_btn");
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(eng::Preferences::shared().getInt(PolicyPopup::kPolicyAgreeKey, 0), 0);

    tick("terms");
    ASSERT_TRUE(confirmUsable());
    tap("PolicyCanvas/root/ok_btn");
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(agreedAtCallback, 1) << "saved before the callback runs";
    EXPECT_NE(fileAtCallback.find(PolicyPopup::kPolicyAgreeKey), std::string::npos) << "and written to disk";
    // The answer counts at once, but the popup may still exist right after the tap, so its absence
    // is checked a frame later.
    h->step();
    EXPECT_FALSE(PolicyPopup::IsOpen());
    EXPECT_EQ(find("PolicyCanvas"), nullptr);
}

// Two boxes are ticked here. A counter that added one for each report would reach 3 at the first
// extra call and enable the confirm, while a count taken from the boxes stays at 2.
TEST_F(ConsentTest, ARepeatedChangeReportCannotEnableConfirmWithABoxUnticked) {
    PolicyPopup* p = open();
    ASSERT_NE(p, nullptr);
    tick("privacy");
    tick("terms");
    // The same change reported twice more, as a control wired twice would.
    p->OnClickCheck(true);
    p->OnClickCheck(true);
    EXPECT_EQ(p->nCheckCount, 2);
    EXPECT_FALSE(confirmUsable());
    // Called past the button, so the popup itself has to refuse and cannot rely on the button
    // being greyed.
    p->OnClickConfirm();
    EXPECT_TRUE(answers.empty());
}

TEST_F(ConsentTest, EachLinkOpensItsPageOnlyWhenTheGateIsPassed) {
    ASSERT_NE(open(), nullptr);
    const auto& s = EngineEditor::KVSettingAppInfomation::Instance();
    // The privacy link is refused first and passed next, which also shows that a wrong answer does
    // not keep the gate from opening again.
    const struct {
        const char* row;
        bool passGate;
        std::string page;
    } cases[] = {{"privacy", false, s.privacyPolicyUrl},
                 {"privacy", true, s.privacyPolicyUrl},
                 {"terms", true, s.termsOfServiceUrl},
                 {"terms_app", true, s.appTermsUrl}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Taken anew for each case, so a page opened by an earlier one is not counted again.
        uint64_t mark = eng::Trace::lastMark();
        tap(row(c.row) + "/link_btn");
        ASSERT_TRUE(plat::ParentalGate::isOpen());
        answerGate(c.passGate);
        h->step();
        EXPECT_FALSE(plat::ParentalGate::isOpen());
        std::vector<std::string> opened;
        for (auto& e : eng::Trace::since(mark))
            if (e.kind == "open_url") opened.push_back(e.data["url"].get<std::string>());
        // The fixture's en_US locale puts "?lang=en" behind the page's address. Comparing the
        // whole list also rules out a second opening.
        if (c.passGate)
            EXPECT_EQ(opened, std::vector<std::string>{c.page + "?lang=en"});
        else
            EXPECT_TRUE(opened.empty());
    }
    EXPECT_TRUE(PolicyPopup::IsOpen()) << "reading a page does not answer the consent";
    EXPECT_TRUE(answers.empty());
}

TEST_F(ConsentTest, TextsFollowTheDeviceLanguageInAllSix) {
    for (const char* term : {"terms_and_policy", "agree_policy", "agree_terms", "agree_terms_app", "read_more", "check",
                             "policy_hint", "permission_required_title", "permission_required_desc",
                             "permission_optional_title", "permission_optional_desc"})
        for (auto lang : {SystemLanguage::Korean, SystemLanguage::English, SystemLanguage::ChineseSimplified,
                          SystemLanguage::Japanese, SystemLanguage::Spanish, SystemLanguage::Portuguese})
            EXPECT_FALSE(Localization::GetTermTranslation(term, lang).empty()) << term << " " << static_cast<int>(lang);

    // SetUp started in English, so the Korean half needs a second engine.
    start({}, "ko_KR.UTF-8");
    ASSERT_NE(open(), nullptr);
    auto* title = find("PolicyCanvas/root/txt_title")->getComponent<eng::Text>();
    EXPECT_EQ(title->text, Localization::GetTermTranslation("terms_and_policy", SystemLanguage::Korean));
    EXPECT_EQ(title->language, "ko");
    EXPECT_EQ(find(row("terms_app") + "/message")->getComponent<eng::Text>()->text,
              Localization::GetTermTranslation("agree_terms_app", SystemLanguage::Korean));
}

// ---- permission notice ------------------------------------------------------------------------

struct NoticeTest : ConsentFixture {
    // Takes pointers to the bool members, so a test names just the flags it wants on. The two
    // network flags are cleared first and come on only when listed. Call it before show(), which
    // builds the rows from these settings.
    void settings(std::initializer_list<bool EngineEditor::KVProjectAppSettings::*> flags) {
        auto s = std::make_shared<EngineEditor::KVProjectAppSettings>();
        s->RequireInternet = s->RequireNetworkState = false;
        for (auto f : flags) (*s).*f = true;
        EngineEditor::KVSettingAppInfomation::Override(s);
    }
    // Null means that the template did not load or that the notice ended itself within the two
    // frames.
    KVPermissionNotice* show() {
        auto t = KVResourceLoader::Load<eng::Template>("Permission/Prefabs/PermissionCanvas");
        if (!t) return nullptr;
        // The notice may destroy itself within these frames: hold it by id, not by pointer.
        eng::Weak<SceneObject> o = t->instantiate();
        h->step(2);
        SceneObject* live = o.get();
        return live && !live->isDestroyed() ? live->getComponent<KVPermissionNotice>() : nullptr;
    }
    // Keeps the order of the children, so the comparisons check the order of the rows as well as
    // their names.
    static std::vector<std::string> rows(SceneObject* list) {
        std::vector<std::string> v;
        for (auto* c : list->children()) v.push_back(c->name());
        return v;
    }
};

using P = EngineEditor::KVProjectAppSettings;

TEST_F(NoticeTest, RowsAndHeightsFollowTheSettings) {
    const struct {
        std::initializer_list<bool P::*> flags;
        std::vector<std::string> required, optional;
        bool optionalShown;
    } cases[] = {
        {{&P::RequireInternet, &P::RequireCamera}, {"kvpermission_internet", "kvpermission_camera"}, {}, false},
        {{&P::RequireInternet, &P::RequireNetworkState, &P::OptionalRecord, &P::OptionalWriteExternal},
         {"kvpermission_internet", "kvpermission_network_state"},
         {"kvpermission_record", "kvpermission_write_external"},
         true},
        {{&P::OptionalCamera}, {}, {"kvpermission_camera"}, true},
    };
    for (const auto& c : cases) {
        // Tens are the required rows and units the optional ones: the three cases read 20, 22 and
        // 1.
        SCOPED_TRACE(c.required.size() * 10 + c.optional.size());
        start({});
        settings(c.flags);
        KVPermissionNotice* n = show();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(rows(n->requiredList), c.required);
        EXPECT_EQ(rows(n->optionalList), c.optional);
        // A box is 30 high plus 221 for each row: two rows make 30 + 442 = 472, and an empty list
        // still keeps its 30.
        float req = 30 + 221.0f * c.required.size(), opt = 30 + 221.0f * c.optional.size();
        EXPECT_FLOAT_EQ(n->requiredList->rectSize().y, req);
        EXPECT_FLOAT_EQ(n->optionalList->rectSize().y, opt);
        EXPECT_EQ(n->nPermissionCount, static_cast<int>(c.optional.size()));
        for (const char* name : {"Optional_title", "Optional_desc", "Optional_offset"})
            EXPECT_EQ(n->contents->find(name)->activeSelf(), c.optionalShown) << name;
        // The scroll content holds its headings and grew by both boxes.
        float headings = 0;
        for (auto* child : n->contents->children())
            if (child != n->requiredList && child != n->optionalList) headings += child->rectSize().y;
        EXPECT_FLOAT_EQ(n->contents->rectSize().y, headings + req + opt);
        for (auto* row : n->requiredList->children()) {
            auto* img = row->getComponent<eng::Image>();
            ASSERT_NE(img->sprite, nullptr) << row->name();
            EXPECT_FLOAT_EQ(row->rectSize().y, 221);
        }
        EXPECT_TRUE(n->noticeImage->activeSelf());
        EXPECT_FALSE(n->noticeText->object()->activeSelf());
    }
}

TEST_F(NoticeTest, HoldsTheClockUntilConfirmedThenGoesToTheMainMenuForGood) {
    settings({&P::RequireInternet});
    KVPermissionNotice* n = show();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    tap("PermissionCanvas/Panel/button");
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_EQ(eng::Preferences::shared().getInt(KVPermissionNotice::kPermissionNoticeKey, 0), 1);
    EXPECT_NE(eng::Files::readText(h->data().path() / eng::Preferences::kFileName)
                  .value_or("")
                  .find(KVPermissionNotice::kPermissionNoticeKey),
              std::string::npos);
    EXPECT_TRUE(KVSceneController::isLoading()) << "behind the loading screen";
    // Ends as soon as the scene changes. The limit of 600 frames turns a load that never finishes
    // into a failure in place of a hang.
    for (int i = 0; i < 600 && eng::SceneManager::activeSceneName() != "MainScene"; ++i) h->step();
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainScene");
    EXPECT_EQ(find("PermissionCanvas"), nullptr);

    // Seen once: a notice created again confirms at once, without stopping the clock.
    ASSERT_TRUE(eng::SceneManager::loadNow("TitleScene"));
    EXPECT_EQ(show(), nullptr);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    for (int i = 0; i < 600 && eng::SceneManager::activeSceneName() != "MainScene"; ++i) h->step();
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainScene");
}

TEST_F(NoticeTest, NothingToAnnounceGoesStraightToTheMainMenu) {
    settings({});
    EXPECT_EQ(show(), nullptr);
    h->step(2);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainScene");
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    // Having no rows is not recorded as seen, so the key does not hold back a notice that has rows
    // later.
    EXPECT_EQ(eng::Preferences::shared().getInt(KVPermissionNotice::kPermissionNoticeKey, 0), 0);
}

TEST_F(NoticeTest, TheScalerMatchesByHeightInLandscapeAndMostlyByWidthInPortrait) {
    // The square screen takes the portrait weight, so landscape means strictly wider than high.
    for (auto [w, h2, weight] :
         {std::tuple{1280, 720, 1.0f}, std::tuple{720, 1280, 0.38f}, std::tuple{800, 800, 0.38f}}) {
        start({.width = w, .height = h2});
        settings({&P::RequireInternet});
        KVPermissionNotice* n = show();
        ASSERT_NE(n, nullptr);
        EXPECT_FLOAT_EQ(n->object()->getComponent<eng::CanvasScaler>()->matchWidthOrHeight, weight) << w << "x" << h2;
    }
}

}  // namespace
