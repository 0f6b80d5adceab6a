// The main menu's link icon (remote switches, taps behind the parental gate) and the underline of
// underscores.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/scenes/BusinessIcon.h"
#include "game/scenes/CustomTextUnderline.h"
#include "game/services/KVLanguageManager.h"
#include "game/telemetry/KVFirebaseManager.h"
#include "platform/Device.h"
#include "platform/ParentalGate.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Taps.h"

using namespace Kestrova::Util;

namespace {

// Runs the main menu headless and checks two parts of it: the link icon under different remote
// values, and the row of underscores drawn below a text. For the icon, a test activates remote
// values, loads the scene, taps through injected touches and then reads the engine's trace for the
// analytics events and opened addresses that followed a mark. The parental gate is worked the same
// way, through its on-screen keys. The underline test needs no scene and builds its own small
// canvas.
struct LinkIconTest : ::testing::Test {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    // The locale is fixed before the language manager is reset, so a language picked afterwards
    // does not depend on the machine running the test.
    void SetUp() override {
        plat::Device::overrideLocale("en_US.UTF-8");
        KVLanguageManager::resetForTests();
    }
    // Remote values, locale and language are static state that outlives the fixture, so they are
    // put back here or the next test would inherit them.
    void TearDown() override {
        KVFirebaseRemoteConfigManager::ActivateForTests({});
        plat::Device::clearOverride();
        KVLanguageManager::resetForTests();
    }
    // Searches the world's whole object list by component, because the tests also need the icon
    // while it is switched off.
    eng::SceneObject* icon() {
        for (auto* o : h.engine().world().allObjects(true))
            if (o->getComponent<BusinessIcon>()) return o;
        return nullptr;
    }
    // The values must be active before the scene loads, and the two steps let the icon settle on
    // them. A failed ASSERT leaves only this helper, not the calling test.
    void loadWith(const std::map<std::string, std::string>& remote) {
        KVFirebaseRemoteConfigManager::ActivateForTests(remote);
        ASSERT_TRUE(eng::SceneManager::loadNow("MainScene"));
        h.step(2);
        ASSERT_NE(icon(), nullptr);
    }
    // Press and release fall in separate frames so that both phases are seen. The rectangle's
    // centre is a screen point and has to be converted to input coordinates first.
    void tapIcon() {
        auto r = h.engine().screenRectOf(icon());
        ASSERT_TRUE(r.has_value());
        eng::Vec2 p = testsupport::inputOf(r->center());
        eng::Input::injectTouch(0, eng::TouchPhase::Began, p);
        h.step();
        eng::Input::injectTouch(0, eng::TouchPhase::Ended, p);
        h.step(2);
    }
    // Gives "name:target" in trace order. The rfind at position 0 is a prefix test, so crm_tap and
    // crm_tap_kidslock both match.
    std::vector<std::string> crmEvents(uint64_t since) {
        std::vector<std::string> out;
        for (auto& e : eng::Trace::since(since))
            if (e.kind == "analytics" && e.data["name"].get<std::string>().rfind("crm_tap", 0) == 0)
                out.push_back(e.data["name"].get<std::string>() + ":" + e.data["params"]["target"].get<std::string>());
        return out;
    }
    std::vector<std::string> opened(uint64_t since) {
        std::vector<std::string> out;
        for (auto& e : eng::Trace::since(since))
            if (e.kind == "open_url") out.push_back(e.data["url"]);
        return out;
    }
};

}  // namespace

TEST_F(LinkIconTest, HiddenWhileTheSwitchIsOffWhateverTheValue) {
    for (const char* value : {"1_general_url", "1_general_url#main#http://127.0.0.1:8787/business", ""}) {
        // Without business_show the icon must stay hidden, just as with an explicit "false" below.
        loadWith({{"ludix_crm_value", value}});
        EXPECT_FALSE(icon()->activeSelf()) << value;
        loadWith({{"business_show", "false"}, {"ludix_crm_value", value}});
        EXPECT_FALSE(icon()->activeSelf()) << value;
    }
}

TEST_F(LinkIconTest, AValueWithoutPartsKeepsTheScenePictureAndOpensNothingWithoutABusinessPage) {
    loadWith({{"business_show", "true"}, {"business_target", ""}});
    ASSERT_TRUE(icon()->activeSelf());
    auto* b = icon()->getComponent<BusinessIcon>();
    EXPECT_EQ(b->_crmLink, "");
    EXPECT_EQ(b->crmIcon->sprite, eng::Resources::load<eng::Texture>("Images/crm/1_general_url"));
    uint64_t mark = eng::Trace::lastMark();
    tapIcon();
    // Both events are logged although there is no target, so nothing follows the colon.
    EXPECT_EQ(crmEvents(mark), (std::vector<std::string>{"crm_tap:", "crm_tap_kidslock:"}));
    EXPECT_FALSE(plat::ParentalGate::isOpen()) << "no address: nothing to ask for";
    EXPECT_TRUE(opened(mark).empty());
}

TEST_F(LinkIconTest, TheBusinessPageIsTheLinkUnlessTheValueNamesOneAndRefusedSchemesAreDropped) {
    struct Case {
        const char* target;
        const char* crm;
        const char* link;
    };
    // The value splits at '#' into picture, log name and link. A value with only two parts, such
    // as "1_general_url#main", falls back to business_target; a third part that is refused does
    // not.
    const Case cases[] = {
        {"https://127.0.0.1:8787/business", "1_general_url", "https://127.0.0.1:8787/business"},
        {"https://127.0.0.1:8787/business", "1_general_url#main#http://127.0.0.1:8787/other",
         "http://127.0.0.1:8787/other"},
        {"https://127.0.0.1:8787/business", "1_general_url#main", "https://127.0.0.1:8787/business"},
        {"javascript:alert(1)", "1_general_url", ""},
        {"file:///etc/passwd", "1_general_url", ""},
        {"https://127.0.0.1:8787/business", "1_general_url#main#sh -c reboot", ""},
    };
    for (const Case& c : cases) {
        loadWith({{"business_show", "true"}, {"business_target", c.target}, {"ludix_crm_value", c.crm}});
        // Each row loads the scene again, so the component is looked up anew instead of being kept
        // from the row before.
        EXPECT_EQ(icon()->getComponent<BusinessIcon>()->_crmLink, c.link) << c.target << " " << c.crm;
    }
    // Without a value from the server the built-in business page answers.
    KVFirebaseRemoteConfigManager::ActivateForTests({});
    loadWith({{"business_show", "true"}});
    EXPECT_EQ(icon()->getComponent<BusinessIcon>()->_crmLink,
              KVFirebaseRemoteConfigManager::GetStringValue("business_target"));
    EXPECT_FALSE(icon()->getComponent<BusinessIcon>()->_crmLink.empty());
}

TEST_F(LinkIconTest, ALinkOpensOnlyBehindAPassedGate) {
    const std::string link = "http://127.0.0.1:8787/business";
    loadWith({{"business_show", "true"}, {"ludix_crm_value", "1_general_url#main_icon#" + link}});
    auto* b = icon()->getComponent<BusinessIcon>();
    EXPECT_EQ(b->_crmFirebaseLog, "main_icon");
    EXPECT_EQ(b->_crmLink, link);
    // One mark covers both taps below, so the last check also proves that the cancelled attempt
    // added no address.
    uint64_t mark = eng::Trace::lastMark();
    tapIcon();
    EXPECT_EQ(crmEvents(mark), (std::vector<std::string>{"crm_tap:main_icon", "crm_tap_kidslock:main_icon"}));
    ASSERT_TRUE(plat::ParentalGate::isOpen());
    // Escape closes the gate without an answer, which counts as not passed.
    eng::Input::injectKey(eng::Key::Escape, true);
    h.step();
    eng::Input::injectKey(eng::Key::Escape, false);
    h.step();
    EXPECT_TRUE(opened(mark).empty()) << "a failed gate opens nothing";

    tapIcon();
    ASSERT_TRUE(plat::ParentalGate::isOpen());
    // The question spells its factors as words. Words not in the table are skipped and the others
    // multiplied: six and four give 1 * 6 * 4 = 24, typed as Key2, then Key4.
    static const std::map<std::string, int> numbers = {{"three", 3}, {"four", 4},  {"five", 5}, {"six", 6},
                                                       {"seven", 7}, {"eight", 8}, {"nine", 9}};
    std::istringstream in(plat::ParentalGate::questionText());
    std::string w;
    int product = 1;
    while (in >> w)
        if (auto it = numbers.find(w); it != numbers.end()) product *= it->second;
    for (char c : std::to_string(product)) {
        eng::SceneObject* key = h.engine().world().find(std::string("ParentalGate/Panel/Keys/Key") + c);
        auto r = h.engine().screenRectOf(key);
        ASSERT_TRUE(r.has_value());
        eng::Input::injectTouch(0, eng::TouchPhase::Began, testsupport::inputOf(r->center()));
        h.step();
        eng::Input::injectTouch(0, eng::TouchPhase::Ended, testsupport::inputOf(r->center()));
        h.step();
    }
    auto ok = h.engine().screenRectOf(h.engine().world().find("ParentalGate/Panel/OK"));
    eng::Input::injectTouch(0, eng::TouchPhase::Began, testsupport::inputOf(ok->center()));
    h.step();
    eng::Input::injectTouch(0, eng::TouchPhase::Ended, testsupport::inputOf(ok->center()));
    h.step();
    EXPECT_EQ(opened(mark), std::vector<std::string>{link});
}

TEST(CustomTextUnderlineTest, TheWidthRatioRoundsToTheNearestAHalfToEven) {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    eng::SceneObject* canvas = eng::SceneObject::create("Canvas");
    canvas->setHasRect(true);
    canvas->addComponent<eng::Canvas>();
    // Below the text measuring size widths are exact multiples, so "_" at 4.5 times the
    // underline's size is exactly 4.5 underscores wide.
    struct Case {
        float ownSize;
        std::string own;
        size_t underscores;
    } cases[] = {{18, "_", 4}, {22, "_", 6}, {17.6f, "_", 4}, {18.4f, "_", 5}, {4, "_", 1}, {1, "_", 1}, {18, "", 1}};
    // The expected count is the own width over one underscore's width, at least 1. Size 18 over 4
    // is 4.5 and goes to the even 4, 22 over 4 is 5.5 and goes to 6, while 1 over 4 would round to
    // 0 but still gives one.
    for (const Case& c : cases) {
        eng::SceneObject* link = eng::SceneObject::create("Link", canvas);
        auto* text = link->addComponent<eng::Text>();
        text->fontSize = c.ownSize;
        text->text = c.own;
        eng::SceneObject* u = eng::SceneObject::create("underline", link);
        u->addComponent<eng::Text>()->fontSize = 4;
        // Added after the child named "underline" exists: the component finds that child's text
        // itself, as the test never sets linkText.
        auto* line = link->addComponent<CustomTextUnderline>();
        h.step();
        ASSERT_EQ(line->linkText, u->getComponent<eng::Text>());
        EXPECT_EQ(line->linkText->text, std::string(c.underscores, '_')) << "own size " << c.ownSize;
        line->CreateUnderLine(nullptr);  // nothing to fill: no effect
        eng::SceneObject::destroy(link);
        h.step();
    }
}
