// Push registration and topics: the topic rules as a table, then the real services on loopback
// through a headless engine (token, registration record, subscriptions, a language change, a
// failed subscription, and a step cut short).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "engine/data/Preferences.h"
#include "game/host/KVApplication.h"
#include "game/telemetry/KVFCMTopicsRegister.h"
#include "game/telemetry/KVFirebaseManager.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/ServicesProcess.h"

using namespace Kestrova::Util;
using nlohmann::json;
using Topics = std::vector<std::string>;

namespace {

TEST(PushTopicRules, TableOfLocalesAndZones) {
    struct Case {
        std::string language, country;
        int64_t offset;
        Topics topics;
    };
    const std::vector<Case> cases = {
        {"ko", "KR", 9 * 3600, {"kv_lang_cjk", "kv_lang_ko", "kv_country_KR", "kv_tz_9", "kv_appid_p"}},
        {"en", "US", -5 * 3600, {"kv_lang_en-US", "kv_lang_en", "kv_country_US", "kv_tz_-5", "kv_appid_p"}},
        {"zh",
         "TW",
         8 * 3600,
         {"kv_lang_zh-Hant", "kv_lang_cjk", "kv_lang_zh-TW", "kv_lang_zh", "kv_country_TW", "kv_tz_8", "kv_appid_p"}},
        {"zh",
         "SG",
         8 * 3600,
         {"kv_lang_zh-Hans", "kv_lang_cjk", "kv_lang_zh-SG", "kv_lang_zh", "kv_country_etc", "kv_country_SG", "kv_tz_8",
          "kv_appid_p"}},
        {"iw",
         "IL",
         2 * 3600,
         {"kv_lang_etc", "kv_lang_he", "kv_country_etc", "kv_country_IL", "kv_tz_2", "kv_appid_p"}},
        // Script and region parts; half-hour zones truncate toward zero.
        {"zh-Hant-TW",
         "TW",
         8 * 3600,
         {"kv_lang_zh-Hant", "kv_lang_cjk", "kv_lang_zh-TW", "kv_lang_zh", "kv_country_TW", "kv_tz_8", "kv_appid_p"}},
        {"pt-BR", "BR", -3 * 3600 - 1800, {"kv_lang_pt-BR", "kv_lang_pt", "kv_country_BR", "kv_tz_-3", "kv_appid_p"}},
        {"hi", "IN", 5 * 3600 + 1800, {"kv_lang_hi", "kv_country_IN", "kv_tz_5", "kv_appid_p"}},
        // A locale without a country (C.UTF-8) or without a language: nothing named after a blank.
        {"en", "", 0, {"kv_lang_en", "kv_country_etc", "kv_tz_0", "kv_appid_p"}},
        {"", "", 0, {"kv_lang_etc", "kv_country_etc", "kv_tz_0", "kv_appid_p"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KVFCMTopicsRegister::BuildTopics(c.language, c.country, c.offset, "p"), c.topics)
            << c.language << " " << c.country;
    }
    EXPECT_EQ(KVFCMTopicsRegister::TopicKey(1), "kv_topic_01");
    EXPECT_EQ(KVFCMTopicsRegister::TopicKey(100), "kv_topic_100");
}

TEST(PushTopicRules, AStoredCountBeyondWhatAStepKeepsReadsOnlyThatMany) {
    // A damaged file with a count of two billion would have built two billion strings.
    testsupport::HeadlessEngine h;
    auto& prefs = eng::Preferences::shared();
    eng::LogCapture log;
    // One count is far above the limit and one just a step above, so an off-by-one in the
    // comparison would show.
    for (int count : {2000000000, KVFCMTopicsRegister::kMaxStoredTopics + 1}) {
        prefs.setInt(KVFCMTopicsRegister::countKey, count);
        // Only the first key is written here: the length of the result follows the limited count,
        // not the keys present.
        prefs.setString(KVFCMTopicsRegister::TopicKey(1), "kv_lang_ko");
        Topics stored = KVFCMTopicsRegister::StoredTopics();
        ASSERT_EQ(stored.size(), static_cast<size_t>(KVFCMTopicsRegister::kMaxStoredTopics)) << count;
        EXPECT_EQ(stored[0], "kv_lang_ko");
    }
    EXPECT_EQ(log.count("more than the 64 topics a device keeps"), 2);
    // A negative count reads as an empty list.
    prefs.setInt(KVFCMTopicsRegister::countKey, -3);
    EXPECT_TRUE(KVFCMTopicsRegister::StoredTopics().empty());
}

// The services process is declared before the engine, so it outlives the engine that talks to it.
struct PushTopicsTest : ::testing::Test {
    testsupport::ServicesProcess services;
    std::unique_ptr<testsupport::HeadlessEngine> h;
    std::string oldTz;

    void SetUp() override {
        ASSERT_TRUE(services.running());
        // Copied into a string, since a later setenv() may overwrite the memory getenv() points
        // to.
        if (const char* tz = getenv("TZ")) oldTz = tz;
    }
    void TearDown() override {
        h.reset();
        KVFirebaseManager::resetForTests();
        pftest::resetPlatformStatics();
        if (oldTz.empty())
            unsetenv("TZ");
        else
            setenv("TZ", oldTz.c_str(), 1);
        tzset();
    }
    void zone(const char* tz) {
        setenv("TZ", tz, 1);
        // localtime_r() need not reread TZ by itself, so the C library is told about the change
        // here and again in TearDown().
        tzset();
    }
    void launch(const std::string& locale) {
        // Both resets come first, because they would wipe the locale and the services origin set
        // below.
        KVFirebaseManager::resetForTests();
        pftest::resetPlatformStatics();
        h = std::make_unique<testsupport::HeadlessEngine>(testsupport::HeadlessOptions{.builtInAssets = true});
        plat::Device::overrideLocale(locale);
        // The origin has to be in place before the runtime starts, or the registration would go to
        // the address in the settings asset.
        EngineEditor::KVProjectAppSettings::setServicesOrigin(services.origin());
        KVApplication::InitApplication();
        KVFirebaseManager::InitRuntime();
    }
    // The topics the services hold for the game's one token.
    Topics serverTopics() {
        json j = services.get("/_control/topics");
        Topics t;
        // Anything but exactly one token gives an empty list, so a second registration fails the
        // comparison instead of going unnoticed.
        if (!j.is_object() || !j.contains("tokens") || j["tokens"].size() != 1) return t;
        for (auto& x : j["tokens"].begin().value()) t.push_back(x);
        std::sort(t.begin(), t.end());
        return t;
    }
    static Topics sorted(Topics t) {
        std::sort(t.begin(), t.end());
        return t;
    }
    // Being idle is not enough, as no step runs before the token arrives either; a non-empty
    // stored list shows that one has ended. Once a list is stored this holds at once, so later
    // steps are awaited by the flag alone.
    bool stepDone() {
        return pftest::pumpUntil(
            *h, [] { return !KVFCMTopicsRegister::IsUpdating() && !KVFCMTopicsRegister::StoredTopics().empty(); });
    }
};

TEST_F(PushTopicsTest, RegistersThenFollowsALanguageChangeSendingOnlyTheDifferences) {
    zone("Asia/Seoul");
    launch("ko_KR.UTF-8");
    ASSERT_TRUE(stepDone()) << services.get("/_control/received?limit=20").dump();
    const std::string pkg = "kv_appid_" + EngineEditor::KVSettingAppInfomation::GetstoreId();
    Topics korea = {"kv_lang_cjk", "kv_lang_ko", "kv_country_KR", "kv_tz_9", pkg};
    EXPECT_EQ(KVFCMTopicsRegister::StoredTopics(), korea);
    EXPECT_EQ(serverTopics(), sorted(korea));

    // The registration record: its members in order, the install id, a generic name and model.
    json reg = services.get("/_control/received?service=push-server&limit=5");
    ASSERT_EQ(reg["received"].size(), 1u) << reg.dump();
    EXPECT_EQ(reg["received"][0]["path"], "/" + EngineEditor::KVSettingAppInfomation::GetAppId() + "/subscribe/");
    // ordered_json keeps the members as sent; plain json would sort them by name and make the
    // order check meaningless.
    nlohmann::ordered_json record = nlohmann::ordered_json::parse(reg["received"][0]["body"].get<std::string>());
    std::vector<std::string> members;
    for (auto& [k, v] : record.items()) members.push_back(k);
    EXPECT_EQ(members,
              (std::vector<std::string>{"method", "appname", "appversion", "deviceuid", "devicetoken", "devicename",
                                        "devicemodel", "deviceversion", "language", "timezone", "country", "status"}));
    EXPECT_EQ(record["method"], "fcm");
    EXPECT_EQ(record["deviceuid"], KVLogSender::id);
    EXPECT_EQ(record["devicetoken"], KVFCMTopicsRegister::deviceTokekn);
    EXPECT_FALSE(KVFCMTopicsRegister::deviceTokekn.empty());
    EXPECT_EQ(record["language"], "ko");
    // The record has the country in lower case, while the topic above has KR.
    EXPECT_EQ(record["country"], "kr");
    // The record carries the offset in seconds, 32400, where the topic carries hours.
    EXPECT_EQ(record["timezone"], 9 * 3600);
    EXPECT_EQ(record["status"], "active");

    // A test message to one of its topics reaches the running game.
    uint64_t mark = eng::Trace::lastMark();
    EXPECT_EQ(services.post("/_control/push", {{"topic", "kv_lang_ko"}, {"text", "안녕"}})["reached"], 1);
    ASSERT_TRUE(pftest::pumpUntil(*h, [&] { return !pftest::traced("push_message", mark).empty(); }));
    EXPECT_EQ(pftest::traced("push_message", mark)[0], json({{"from", "/topics/kv_lang_ko"}, {"text", "안녕"}}));

    // Same process, now Japanese in Tokyo: only the differences go out.
    size_t calls = services.get("/_control/received?service=push&limit=100")["received"].size();
    plat::Device::overrideLocale("ja_JP.UTF-8");
    // The reset drops the state in memory but leaves the stored list, and handing in the same
    // token again starts a new step against that list.
    KVFCMTopicsRegister::resetForTests();
    KVFCMTopicsRegister::OnTokenReceived(services.get("/_control/topics")["tokens"].begin().key());
    ASSERT_TRUE(pftest::pumpUntil(*h, [] { return !KVFCMTopicsRegister::IsUpdating(); }));
    // The flag is also down before a step begins, so two frames and a second wait catch one that
    // starts late.
    h->step(2);
    ASSERT_TRUE(pftest::pumpUntil(*h, [] { return !KVFCMTopicsRegister::IsUpdating(); }));
    // The process still runs in the Asia/Seoul zone, which has Tokyo's offset. kv_tz_9,
    // kv_lang_cjk and the package topic are therefore in both sets and must not be sent again.
    Topics japan = {"kv_lang_cjk", "kv_lang_ja", "kv_country_JP", "kv_tz_9", pkg};
    EXPECT_EQ(sorted(KVFCMTopicsRegister::StoredTopics()), sorted(japan));
    EXPECT_EQ(serverTopics(), sorted(japan));
    json after = services.get("/_control/received?service=push&limit=100")["received"];
    std::vector<std::string> notes;
    // The newest calls come first, so the new ones are the leading entries: with 5 calls before
    // and 9 now, i runs from 0 to 3. Adding on the left avoids an unsigned subtraction that could
    // wrap.
    for (size_t i = 0; i + calls < after.size(); ++i) notes.push_back(after[i]["note"]);
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<std::string>{"subscribe kv_country_JP", "subscribe kv_lang_ja",
                                               "unsubscribe kv_country_KR", "unsubscribe kv_lang_ko"}));
}

TEST_F(PushTopicsTest, AFailedSubscriptionIsNotStoredAndAStepCutShortKeepsTheOldSet) {
    zone("America/New_York");
    services.post("/_control/topic-fault", {{"topic", "kv_lang_en"}});
    launch("en_US.UTF-8");
    ASSERT_TRUE(stepDone());
    Topics first = KVFCMTopicsRegister::StoredTopics();
    EXPECT_EQ(std::count(first.begin(), first.end(), "kv_lang_en"), 0) << testing::PrintToString(first);
    // The other English topic is stored, so one refused subscription does not undo the rest of the
    // step.
    EXPECT_EQ(std::count(first.begin(), first.end(), "kv_lang_en-US"), 1);

    // The next step stalls on its first call: until it ends, the stored set on disk is the old one.
    services.post("/_control/topic-fault", {{"topic", ""}});
    services.setFault("/kit/messaging/topic", "stall");
    plat::Device::overrideLocale("de_DE.UTF-8");
    KVFCMTopicsRegister::resetForTests();
    KVFCMTopicsRegister::OnTokenReceived(services.get("/_control/topics")["tokens"].begin().key());
    // A fixed number of frames, because the step is meant to stay unfinished and there is no end
    // to wait for.
    h->step(20);
    ASSERT_TRUE(KVFCMTopicsRegister::IsUpdating());
    EXPECT_EQ(KVFCMTopicsRegister::StoredTopics(), first);
    // Read from the file rather than through Preferences, since the file is what the next process
    // would start from. A missing file gives empty text, which fails the searches below.
    std::string onDisk = eng::Files::readText(eng::DataFolder::path() / eng::Preferences::kFileName).value_or("");
    // With the quotes a topic has to match whole and is not found inside a longer name.
    for (auto& t : first) EXPECT_NE(onDisk.find("\"" + t + "\""), std::string::npos) << t << "\n" << onDisk;
}

}  // namespace
