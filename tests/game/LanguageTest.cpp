// Contents language, language codes, the localized resource loader and term lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "engine/resources/Resources.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/KVResourceLoader.h"
#include "game/services/Localization.h"
#include "platform/Device.h"
#include "tests/support/HeadlessEngine.h"

using namespace Kestrova::Util;
using plat::SystemLanguage;

namespace {
// Each test gets its own engine in h, built before SetUp runs. The language manager and the term
// tables are reached through static calls and can outlive h, so both are put back on the way in
// and on the way out, and no test depends on the one that ran before it.
struct LanguageTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    void SetUp() override {
        KVLanguageManager::resetForTests();
        Localization::Reload();
    }
    void TearDown() override {
        // The locale override goes first, so nothing the reset or the reload might read from the
        // device still sees a test's locale.
        plat::Device::clearOverride();
        KVLanguageManager::resetForTests();
        Localization::Reload();
    }
};
}  // namespace

// On a first run nothing is stored, so the getter picks a language from the device locale: both
// Chinese locales give the single Chinese value, and German, which is not usable as a contents
// language, gives English.
TEST_F(LanguageTest, FirstRunFollowsTheDeviceWithinUsableLanguages) {
    struct Case {
        const char* locale;
        SystemLanguage expected;
    } cases[] = {
        {"zh_TW.UTF-8", SystemLanguage::Chinese},    {"zh_CN.UTF-8", SystemLanguage::Chinese},
        {"de_DE.UTF-8", SystemLanguage::English},    {"ko_KR.UTF-8", SystemLanguage::Korean},
        {"pt_BR.UTF-8", SystemLanguage::Portuguese},
    };
    for (const auto& c : cases) {
        // The previous case left its choice in the preferences. Without wiping them the getter
        // would hand that stored number back, and de_DE would come out as Chinese from the case
        // before.
        eng::Preferences::shared().deleteAll();
        KVLanguageManager::resetForTests();
        plat::Device::overrideLocale(c.locale);
        EXPECT_EQ(KVLanguageManager::ContentsLanguage(), c.expected) << c.locale;
        // No setter has run here: reading the language is what saves it. The default of -1 makes a
        // missing key fail the check instead of passing for a language.
        EXPECT_EQ(eng::Preferences::shared().getInt("contentsLanguage", -1), static_cast<int>(c.expected)) << c.locale;
    }
}

// The setter filters its input, unlike the getter. A language outside the usable set is logged and
// leaves the current one in place, while Traditional Chinese is turned into plain Chinese before
// it is saved.
TEST_F(LanguageTest, SetterRefusesUnusableAndFoldsChinese) {
    plat::Device::overrideLocale("de_DE.UTF-8");
    // This first read settles the language on English, so the check after the refused call has a
    // known value to compare with.
    EXPECT_EQ(KVLanguageManager::ContentsLanguage(), SystemLanguage::English);
    eng::LogCapture log;
    KVLanguageManager::ContentsLanguage(SystemLanguage::German);
    EXPECT_TRUE(log.contains("'German'은 설정할 수 있는 언어가 아닙니다."));
    EXPECT_EQ(KVLanguageManager::ContentsLanguage(), SystemLanguage::English);
    KVLanguageManager::ContentsLanguage(SystemLanguage::ChineseTraditional);
    EXPECT_EQ(KVLanguageManager::ContentsLanguage(), SystemLanguage::Chinese);
    // The folded value is what reaches the preferences: 6 is the number of Chinese, not that of
    // the Traditional variant that was passed in.
    EXPECT_EQ(eng::Preferences::shared().getInt("contentsLanguage", -1), 6);
}

// 15 is the number of German, which the setter would refuse. The getter does not check what is
// already stored, so the value comes back as it is and the device is not asked.
TEST_F(LanguageTest, StoredValueIsReturnedUnchanged) {
    eng::Preferences::shared().setInt("contentsLanguage", 15);
    EXPECT_EQ(KVLanguageManager::ContentsLanguage(), SystemLanguage::German);
}

TEST_F(LanguageTest, LanguageCodes) {
    EXPECT_EQ(KVLanguageManager::GetLanguageCode(SystemLanguage::Romanian), "rm");
    EXPECT_EQ(KVLanguageManager::GetLanguageCode(SystemLanguage::SerboCroatian), "en");
    EXPECT_EQ(KVLanguageManager::GetLanguageCode(SystemLanguage::Hindi), "en");
    // A number outside the enum must not break the lookup; it gets the same "en" as the languages
    // without a code of their own.
    EXPECT_EQ(KVLanguageManager::GetLanguageCode(static_cast<SystemLanguage>(99)), "en");
    // Unknown is the one value answered from the device, so the locale has to be set before the
    // call: ja_JP gives "ja".
    plat::Device::overrideLocale("ja_JP.UTF-8");
    EXPECT_EQ(KVLanguageManager::GetLanguageCode(SystemLanguage::Unknown), "ja");
}

// Two steps are checked apart. CombineResourcePath names one localized candidate, putting the res-
// folder before the last part of the path; Load then tries that candidate and falls back to the
// plain path.
TEST_F(LanguageTest, CandidatesWithAndWithoutSlash) {
    h.resources().write("Sound/Common/res-ko/mover.txt", "ko");
    h.resources().write("Sound/Common/mover.txt", "plain");
    // Only a forward slash separates folders here. This path has backslashes alone, so all of it
    // counts as the file name and the res- folder goes in front.
    h.resources().write("res-en/Permission\\Prefabs\\PermissionCanvas.txt", "en");
    eng::Resources::rescan();
    EXPECT_EQ(KVResourceLoader::CombineResourcePath("Sound/Common/mover", SystemLanguage::Korean),
              "Sound/Common/res-ko/mover");
    // There is no res-ja folder, so the English path is named although no English mover exists
    // either. The name is no promise that the file is there.
    EXPECT_EQ(KVResourceLoader::CombineResourcePath("Sound/Common/mover", SystemLanguage::Japanese),
              "Sound/Common/res-en/mover");
    // Without a language the path is passed through with no res- folder.
    EXPECT_EQ(KVResourceLoader::CombineResourcePath("Sound/Common/mover", std::nullopt), "Sound/Common/mover");
    EXPECT_EQ(KVResourceLoader::CombineResourcePath("Permission\\Prefabs\\PermissionCanvas", SystemLanguage::Korean),
              "res-en/Permission\\Prefabs\\PermissionCanvas");
    auto ko = KVResourceLoader::Load<eng::TextAsset>("Sound/Common/mover", SystemLanguage::Korean);
    ASSERT_NE(ko, nullptr);
    EXPECT_EQ(ko->text(), "ko");
    // The candidate is res-en/mover, which was not written, so Load goes on to the plain file.
    auto ja = KVResourceLoader::Load<eng::TextAsset>("Sound/Common/mover", SystemLanguage::Japanese);
    ASSERT_NE(ja, nullptr);
    EXPECT_EQ(ja->text(), "plain") << "no English variant: the unlocalized file";
    eng::LogCapture log;
    EXPECT_EQ(KVResourceLoader::Load<eng::TextAsset>("Nothing/here"), nullptr);
    EXPECT_TRUE(log.contains("Nothing/here 이(가) 존재하지 않습니다."));
}

// A file named tap does exist under res-ko, but it does not load as a TextAsset. The next place
// tried is the plain path, so the English text is passed over even though it would load.
TEST_F(LanguageTest, LocalizedFolderOfAnotherKindFallsBackToPlainNotEnglish) {
    h.resources().write("Sounds/res-ko/tap.bin", "a different kind");
    h.resources().write("Sounds/res-en/tap.txt", "en");
    h.resources().write("Sounds/tap.txt", "plain");
    eng::Resources::rescan();
    auto t = KVResourceLoader::Load<eng::TextAsset>("Sounds/tap", SystemLanguage::Korean);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text(), "plain");
}

TEST_F(LanguageTest, FeatureTermTablesAddToTheMainTableWithoutOverridingIt) {
    h.resources().write("Localization/Terms.json", R"({"terms": {"a": {"en": "main"}}})");
    // This table adds "b" and tries to redefine "a". The main table wins, so "late" must not show
    // up and the clash is logged.
    h.resources().write("Localization/Terms_road.json", R"({"terms": {"b": {"en": "road"}, "a": {"en": "late"}}})");
    h.resources().write("Localization/Terms_zoo.json", "not json");
    eng::Resources::rescan();
    Localization::Reload();
    KVLanguageManager::ContentsLanguage(SystemLanguage::English);
    // The capture opens after Reload and still has to hold the messages about the tables, so they
    // are read at the first lookup and not by Reload itself.
    eng::LogCapture log;
    EXPECT_EQ(Localization::GetTermTranslation("a"), "main");
    EXPECT_EQ(Localization::GetTermTranslation("b"), "road");
    EXPECT_TRUE(log.contains("term \"a\" is defined already"));
    EXPECT_TRUE(log.contains("Terms_zoo.json is missing or malformed"));
}

// This test has no fixture, so it does the resets itself at both ends. It goes through the term
// tables that ship with the game, not through written samples.
TEST(TermsTest, EveryTermHasAllSixLanguages) {
    testsupport::HeadlessEngine builtIn({.builtInAssets = true});
    KVLanguageManager::resetForTests();
    Localization::Reload();
    std::vector<std::filesystem::path> tables;
    for (const auto& root : eng::Resources::roots()) {
        std::error_code ec;
        // With the error code passed in, a root that has no Localization folder gives an empty
        // range instead of throwing.
        for (const auto& e : std::filesystem::directory_iterator(root / "Localization", ec))
            if (e.path().extension() == ".json") tables.push_back(e.path());
    }
    // With no tables found the loops below would check nothing and the test would pass.
    ASSERT_FALSE(tables.empty());
    for (const auto& file : tables) {
        auto j = eng::Resources::readJsonFile(file, "term table");
        ASSERT_TRUE(j.is_object() && j["terms"].is_object()) << file;
        // A missing language code reads as an empty string, so an absent text and an empty one
        // fail alike, with the term, the code and the table in the message.
        for (auto& [key, texts] : j["terms"].items())
            for (const char* code : {"ko", "en", "zh", "ja", "es", "pt"})
                EXPECT_FALSE(texts.value(code, std::string()).empty()) << key << " in " << code << " of " << file;
    }
    KVLanguageManager::ContentsLanguage(SystemLanguage::Japanese);
    EXPECT_EQ(Localization::GetTermTranslation("alert_button_cancel"), "キャンセル");
    // An unknown term gives an empty string, not its own key.
    EXPECT_EQ(Localization::GetTermTranslation("no_such_term"), "");
    KVLanguageManager::resetForTests();
    Localization::Reload();
}
