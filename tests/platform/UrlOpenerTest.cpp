// Opening addresses: web, store and the app's own links pass, nothing else; store links open the
// local services' store page; the app's own links reach its handler; headless nothing is launched.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Trace.h"
#include "game/app/GameStartup.h"
#include "game/host/KVApplication.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/Localization.h"
#include "platform/Facilities.h"
#include "platform/RecordingFacilities.h"
#include "platform/UrlOpener.h"
#include "tests/support/HeadlessEngine.h"

namespace {

// Checks which addresses UrlOpener accepts and where each kind ends up: in the desktop launcher,
// on the local store page or in the app's own link handler. A recording launcher stands in for the
// real one, and the trace shows what open() reported. The store page, the app scheme and the
// installed facilities are static state, so the fixture sets up the first two before each test and
// clears them all afterwards. The on-screen failure test runs without the fixture and does its own
// clearing.
struct UrlOpenerTest : ::testing::Test {
    void SetUp() override {
        plat::UrlOpener::setStorePage("http://127.0.0.1:8787/store");
        // The handler notes the address and answers true, so open() reports an own link as opened.
        plat::UrlOpener::setAppScheme("puzzleparade", [this](const std::string& url) {
            appLinks.push_back(url);
            return true;
        });
    }
    // The link handler holds a pointer to this fixture, so it has to be removed before the fixture
    // is destroyed.
    void TearDown() override {
        plat::UrlOpener::setStorePage("");
        plat::UrlOpener::setAppScheme("", nullptr);
        plat::Facilities::reset();
    }
    std::vector<std::string> appLinks;
};

}  // namespace

TEST_F(UrlOpenerTest, OnlyWebStoreAndOwnLinksAreAllowed) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // The upper-case and mixed-case entries show that the scheme is matched without regard to
    // case. Refused are addresses with nothing after the scheme, those without "//", unknown
    // schemes, and anything with a space or newline inside.
    const Case cases[] = {
        {"http://127.0.0.1:8787/business", true},
        {"HTTPS://example.test/a?b=c#d", true},
        {"market://details?id=org.example", true},
        {"amzn://apps/android?p=org.example", true},
        {"puzzleparade://event/3", true},
        {"PuzzleParade://event/3", true},
        {"", false},
        {"http:", false},
        {"http://", false},
        {"market:details", false},
        {"puzzleparade:", false},
        {"otherapp://x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://x", false},
        {"--help", false},
        {"http://a b", false},
        {"http://a\nb", false},
        {"1_general_url", false},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::UrlOpener::isAllowed(c.url), c.allowed) << c.url;
}

TEST_F(UrlOpenerTest, EachKindGoesWhereItBelongs) {
    testsupport::HeadlessEngine h;
    auto launcher = std::make_unique<plat::RecordingLauncher>();
    // The plain pointer is taken before ownership moves to Facilities, and it is good only until
    // the reset in TearDown.
    auto* launched = launcher.get();
    plat::Facilities::install(std::move(launcher));
    // Taken before the first open(), so that since(mark) returns the events of these calls.
    uint64_t mark = eng::Trace::lastMark();
    EXPECT_TRUE(plat::UrlOpener::open("https://example.test/page"));
    EXPECT_TRUE(plat::UrlOpener::open("market://details?id=org.example.kids"));
    EXPECT_TRUE(plat::UrlOpener::open("amzn://apps/android?p=org.example&x=1"));
    EXPECT_TRUE(plat::UrlOpener::open("puzzleparade://event/3"));
    EXPECT_FALSE(plat::UrlOpener::open("ftp://127.0.0.1/x"));
    // Three launches for four accepted addresses, since the own link went to the handler. The web
    // address is passed on unchanged. For the store links, "id" and "p" both become "id" on the
    // store page, and the extra "x=1" is dropped.
    EXPECT_EQ(launched->launched,
              (std::vector<std::string>{"https://example.test/page",
                                        "http://127.0.0.1:8787/store?store=google&id=org.example.kids",
                                        "http://127.0.0.1:8787/store?store=amazon&id=org.example"}));
    EXPECT_EQ(appLinks, (std::vector<std::string>{"puzzleparade://event/3"}));
    std::vector<std::pair<std::string, bool>> seen;
    for (auto& e : eng::Trace::since(mark))
        if (e.kind == "open_url") seen.emplace_back(e.data["url"], e.data["opened"]);
    // The refused address is traced as well, with "opened" false, which makes five.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen.back(), (std::pair<std::string, bool>{"ftp://127.0.0.1/x", false}));
}

TEST_F(UrlOpenerTest, HeadlessDesktopLauncherStartsNothing) {
    testsupport::HeadlessEngine h;
    // No launcher is installed here, so the default one answers, and it reports success.
    EXPECT_TRUE(plat::UrlOpener::open("http://127.0.0.1:8787/business"));
}

// In the game: a page that cannot be opened, at once or when the desktop's opener gives up on it
// later, is said on screen in the contents language instead of nothing happening.
TEST(LinkFailureTest, APageThatCannotBeOpenedIsSaidOnScreenInTheContentsLanguage) {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    Kestrova::Util::EngineEditor::KVProjectAppSettings::setServicesOrigin("http://127.0.0.1:1");  // nobody listens
    Kestrova::Util::KVLanguageManager::ContentsLanguage(plat::SystemLanguage::Spanish);
    auto launcher = std::make_unique<plat::RecordingLauncher>();
    auto* recorded = launcher.get();
    // Makes the launcher refuse at once, which is the first of the two ways to fail.
    recorded->answer = false;
    plat::Facilities::install(std::move(launcher));
    game::startUp();
    Kestrova::Util::KVApplication::InitApplication();
    const std::string said = Kestrova::Util::Localization::GetTermTranslation("link_open_failed");
    // Makes sure the term really came out in Spanish; the comparisons below would also hold for a
    // text in the wrong language.
    ASSERT_NE(said.find("navegador"), std::string::npos) << said;
    auto toasts = [](uint64_t mark) {
        std::vector<std::string> out;
        for (auto& e : eng::Trace::since(mark))
            if (e.kind == "toast") out.push_back(e.data["text"]);
        return out;
    };

    uint64_t mark = eng::Trace::lastMark();
    EXPECT_FALSE(plat::UrlOpener::open("https://example.test/page"));
    // A direct refusal shows its text within the open() call, with no frame stepped, and exactly
    // once.
    EXPECT_EQ(toasts(mark), std::vector<std::string>{said});

    recorded->answer = true;
    mark = eng::Trace::lastMark();
    EXPECT_TRUE(plat::UrlOpener::open("https://example.test/page"));
    // The launch itself succeeded and the failure arrives later from another thread. The join
    // makes sure the report is in before the next check, so an empty list there means that it is
    // waiting for a frame.
    std::thread([] { plat::UrlOpener::reportFailure("https://example.test/page"); }).join();
    EXPECT_TRUE(toasts(mark).empty()) << "told on the main thread, in a frame";
    h.step(2);
    EXPECT_EQ(toasts(mark), std::vector<std::string>{said});
    // Notice, facilities and origin are static and would otherwise reach into the tests that
    // follow.
    plat::UrlOpener::setFailureNotice(nullptr);
    plat::Facilities::reset();
    Kestrova::Util::EngineEditor::KVProjectAppSettings::setServicesOrigin("");
}
