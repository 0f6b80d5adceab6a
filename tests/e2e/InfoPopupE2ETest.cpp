// The information popup on the built game beside the real local services: behind the parental
// gate the menu's information button opens it, a chosen language renames the menu, and each page
// opens only after its own gate, at the services' address in the chosen language, which the
// services then serve. And the services' pages themselves: six languages, English otherwise.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>

#include "engine/data/Files.h"
#include "tests/support/AutomationClient.h"
#include "tests/support/ServicesProcess.h"

using json = nlohmann::json;
using testsupport::AutomationClient;
using testsupport::traceSince;
using testsupport::treeOf;

namespace {

const std::string kPopup = "PopupLoginInfo_landscape";
const std::string kPanel = kPopup + "/Panel";

// The environment the spawned game reads its device language from, English for the test.
struct EnglishEnvironment : testsupport::ScopedLocale {
    EnglishEnvironment() : ScopedLocale("en_US.UTF-8") {}
};

// Number words of the gate's question in English and Spanish (the two languages this test uses).
const std::map<std::string, int>& numberWords() {
    static const std::map<std::string, int> words = {
        {"three", 3}, {"four", 4},   {"five", 5},  {"six", 6},  {"seven", 7}, {"eight", 8}, {"nine", 9},
        {"tres", 3},  {"cuatro", 4}, {"cinco", 5}, {"seis", 6}, {"siete", 7}, {"ocho", 8},  {"nueve", 9}};
    return words;
}

// The number words of a text, in order.
std::vector<int> numbersIn(const std::string& text) {
    std::vector<int> out;
    std::string word;
    for (size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : ' ';
        if (c >= 'a' && c <= 'z') {
            word += c;
            continue;
        }
        if (auto w = numberWords().find(word); w != numberWords().end()) out.push_back(w->second);
        word.clear();
    }
    return out;
}

// Answers the open gate on its keys, rightly or not.
void answerGate(AutomationClient& game, bool right) {
    std::vector<int> factors;
    for (auto& [path, o] : treeOf(game))
        if (path.rfind("ParentalGate/", 0) == 0 && o["text"].is_string() && numbersIn(o["text"]).size() == 2)
            factors = numbersIn(o["text"]);
    ASSERT_EQ(factors.size(), 2u) << "the gate is open with its question";
    int product = factors[0] * factors[1];
    for (char c : std::to_string(right ? product : product + 1))
        ASSERT_EQ(game.request({{"cmd", "tap"}, {"path", std::string("ParentalGate/Panel/Keys/Key") + c}})["ok"], true);
    ASSERT_EQ(game.request({{"cmd", "tap"}, {"path", "ParentalGate/Panel/OK"}})["ok"], true);
    game.request({{"cmd", "step"}, {"frames", 2}});
}

std::vector<json> openedUrls(AutomationClient& game, uint64_t& mark) {
    std::vector<json> out;
    for (auto& e : traceSince(game, mark))
        if (e["kind"] == "open_url") out.push_back(e);
    return out;
}

}  // namespace

TEST(InfoPopupE2ETest, PagesOpenBehindTheGateAtTheServicesInTheChosenLanguage) {
    testsupport::ServicesProcess services;
    ASSERT_TRUE(services.running());
    testsupport::TempDir data;
    std::string error;
    std::unique_ptr<AutomationClient> game;
    {
        EnglishEnvironment english;
        game = AutomationClient::spawn(AutomationClient::gameBinary(),
                                       {"--headless", "--automation", "0", "--first-scene", "MainScene", "--seed", "1",
                                        "--data-dir", data.path().string(), "--services-url", services.origin()},
                                       &error);
    }
    ASSERT_TRUE(game) << error;
    game->request({{"cmd", "step"}, {"frames", 30}});
    uint64_t mark = 0;
    traceSince(*game, mark);

    ASSERT_EQ(game->request({{"cmd", "tap"}, {"path", "Canvas/InfoButton"}})["ok"], true);
    answerGate(*game, true);
    ASSERT_EQ(game->request({{"cmd", "wait"}, {"path", kPopup}, {"frames", 60}})["ok"], true);
    EXPECT_EQ(treeOf(*game)[kPanel + "/popup_title"]["text"], "Settings");

    // The privacy policy in English, only on the second, passed gate.
    ASSERT_EQ(game->request({{"cmd", "tap"}, {"path", kPanel + "/group_weblink/btn_policy"}})["ok"], true);
    answerGate(*game, false);
    EXPECT_TRUE(openedUrls(*game, mark).empty());
    ASSERT_EQ(game->request({{"cmd", "tap"}, {"path", kPanel + "/group_weblink/btn_policy"}})["ok"], true);
    answerGate(*game, true);
    auto urls = openedUrls(*game, mark);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["url"], services.origin() + "/9397/?lang=en");
    EXPECT_EQ(urls[0]["opened"], true);

    // Spanish from the list: the popup speaks it at once, and the terms page comes in it.
    ASSERT_EQ(game->request({{"cmd", "tap"}, {"path", kPanel + "/language_dropdown"}})["ok"], true);
    ASSERT_EQ(game->request({{"cmd", "tap"}, {"path", kPopup + "/Dropdown List/Content/Item 4: Español"}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 2}});
    EXPECT_EQ(treeOf(*game)[kPanel + "/popup_title"]["text"], "Ajustes");
    ASSERT_EQ(game->request({{"cmd", "tap"}, {"path", kPanel + "/group_weblink/btn_terms"}})["ok"], true);
    answerGate(*game, true);
    urls = openedUrls(*game, mark);
    ASSERT_EQ(urls.size(), 1u);
    std::string address = urls[0]["url"];
    EXPECT_EQ(address, services.origin() + "/9401/?lang=es");

    httplib::Client c("127.0.0.1", services.port());
    auto page = c.Get(address.substr(services.origin().size()));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<html lang=\"es\">"), std::string::npos);
    EXPECT_NE(page->body.find("Condiciones de uso"), std::string::npos);
    game->request({{"cmd", "quit"}});
}

TEST(InfoPopupE2ETest, TheServicesServeEveryPageInSixLanguagesAndEnglishOtherwise) {
    testsupport::ServicesProcess services;
    ASSERT_TRUE(services.running());
    httplib::Client c("127.0.0.1", services.port());
    for (const char* path : {"/9397/", "/9401/", "/pages/app-terms", "/pages/licenses"}) {
        SCOPED_TRACE(path);
        std::map<std::string, std::string> titles;
        for (const char* lang : {"ko", "en", "zh", "ja", "es", "pt"}) {
            auto r = c.Get(std::string(path) + "?lang=" + lang);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 200);
            EXPECT_NE(r->get_header_value("Content-Type").find("text/html"), std::string::npos);
            EXPECT_NE(r->body.find(std::string("<html lang=\"") + lang + "\">"), std::string::npos) << lang;
            std::smatch m;
            ASSERT_TRUE(std::regex_search(r->body, m, std::regex("<h1>([^<]+)</h1>")));
            titles[lang] = m[1];
        }
        EXPECT_EQ(titles.size(), 6u);
        for (auto& [lang, title] : titles) {
            if (lang == "en") continue;
            EXPECT_NE(title, titles["en"]) << lang << " has its own text";
        }

        for (const char* odd : {"", "?lang=fr", "?lang=%3Cscript%3E"}) {
            auto r = c.Get(std::string(path) + odd);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 200);
            EXPECT_NE(r->body.find("<html lang=\"en\">"), std::string::npos) << odd;
            EXPECT_EQ(r->body.find("<script"), std::string::npos);
        }
    }
    // Each page shown is on the services' own page of what came in.
    EXPECT_NE(c.Get(services.pagePath())->body.find("/pages/licenses"), std::string::npos);
}

// A parent's choice of language lasts: the next start's title step keeps it rather than going
// back to the device's language.
TEST(InfoPopupE2ETest, AChosenLanguageLastsIntoTheNextStart) {
    testsupport::ServicesProcess services;
    ASSERT_TRUE(services.running());
    testsupport::TempDir data;
    data.write("prefs.json", testsupport::kAnsweredPrefs);
    EnglishEnvironment english;
    auto start = [&](const char* scene) {
        return AutomationClient::spawnGame(
            {.dataDir = data.path().string(), .firstScene = scene, .servicesUrl = services.origin()});
    };
    auto storedLanguage = [&] {
        json prefs = json::parse(eng::Files::readText(data.path() / "prefs.json").value_or("{}"), nullptr, false);
        return prefs.is_object() ? prefs["int"].value("contentsLanguage", -1) : -1;
    };
    int spanish = -1;
    {
        auto game = start("MainScene");
        ASSERT_TRUE(game);
        game->request({{"cmd", "step"}, {"frames", 30}});
        ASSERT_EQ(game->request({{"cmd", "tap"}, {"path", "Canvas/InfoButton"}})["ok"], true);
        answerGate(*game, true);
        ASSERT_EQ(game->request({{"cmd", "wait"}, {"path", kPopup}, {"frames", 60}})["ok"], true);
        ASSERT_EQ(game->request({{"cmd", "tap"}, {"path", kPanel + "/language_dropdown"}})["ok"], true);
        ASSERT_EQ(game->request({{"cmd", "tap"}, {"path", kPopup + "/Dropdown List/Content/Item 4: Español"}})["ok"],
                  true);
        game->request({{"cmd", "step"}, {"frames", 2}});
        game->request({{"cmd", "quit"}});
        ASSERT_TRUE(game->waitForExit(std::chrono::seconds(10)).has_value());
        spanish = storedLanguage();
    }
    ASSERT_GE(spanish, 0);
    auto game = start("TitleScene");
    ASSERT_TRUE(game);
    ASSERT_TRUE(testsupport::stepUntil(
        *game,
        [&] {
            return game->request({{"cmd", "scene"}})["scene"] == "MainScene";
        },
        30));
    EXPECT_EQ(storedLanguage(), spanish) << "the title step kept the parent's choice";
    game->request({{"cmd", "quit"}});
}
