// Time and text conversions, the storage and device-class rules, the settings asset, the
// foreground-time report.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Preferences.h"
#include "game/host/KVAndroidApplication.h"
#include "game/host/KVApplication.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/services/DataTypeUtils.h"
#include "game/services/DateTimeUtils.h"
#include "game/services/StringUtils.h"
#include "game/telemetry/TimeChecker.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace Kestrova::Util;
using EngineEditor::KVSettingAppInfomation;

namespace {
// Tests the small rules that the game code leans on: time and date texts, type checks, storage
// space, device class, service addresses and the foreground-time report. The two helpers here
// build and print std::tm in calendar numbers, hiding that tm counts years from 1900 and months
// from 0. The date and rule tests are plain calls with tables of inputs. Those on settings and
// time run in a headless engine and change static state, so they end by resetting it.
std::tm at(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return t;
}
// Prints in one fixed layout, so that dates are compared as readable text and a mismatch shows at
// once.
std::string text(const std::tm& t) { return DateTimeUtils::ConvertDateTimeToText(t, "yyyy-MM-dd HH:mm:ss"); }
}  // namespace

TEST(DateTimeUtilsTest, SecondsAndTexts) {
    EXPECT_EQ(DateTimeUtils::ConvertTimeSecondsToText(59), "00:59");
    // 307 is 5 * 60 + 7. The hours field appears only from 3600 on.
    EXPECT_EQ(DateTimeUtils::ConvertTimeSecondsToText(307), "05:07");
    EXPECT_EQ(DateTimeUtils::ConvertTimeSecondsToText(3600), "01:00:00");
    EXPECT_EQ(DateTimeUtils::ConvertTimeSecondsToText(3661), "01:01:01");
    struct Case {
        const char* text;
        int seconds;
    };
    // Three parts are hours, minutes and seconds: 3600 + 120 + 3 is 3723. With four parts the
    // first two count as minutes and seconds, so "1:2:3:4" gives 62. Text that is not whole
    // numbers, or a number too large for an int, gives -1.
    for (const Case& c : {Case{"1:02:03", 3723}, Case{"12:34", 754}, Case{"1:2:3:4", 62}, Case{"nocolon", -1},
                          Case{"", -1}, Case{"1:x", -1}, Case{"1.5:02", -1}, Case{"99999999999:0", -1}})
        EXPECT_EQ(DateTimeUtils::ConvertTextToTimeSeconds(c.text), c.seconds) << c.text;
}

TEST(DateTimeUtilsTest, DatesParseExactlyAndClampWhereTheyShould) {
    std::tm t = at(2023, 6, 5, 7, 8, 9);
    EXPECT_EQ(DateTimeUtils::ConvertDateTimeToText(t, "yyyyMMddHHmmss"), "20230605070809");
    EXPECT_EQ(text(DateTimeUtils::ConvertTextToDateTime("20240229235959", "yyyyMMddHHmmss")), "2024-02-29 23:59:59");
    // 2024 is a leap year, so day 31 of February is cut to 29. Year 50 and month 0 below are
    // raised to 1000 and 1. The time of day stays as it was.
    EXPECT_EQ(text(DateTimeUtils::SetYMDDateTime(t, 2024, 2, 31)), "2024-02-29 07:08:09");
    EXPECT_EQ(text(DateTimeUtils::SetYMDDateTime(t, 50, 0, 1)), "1000-01-01 07:08:09");
    EXPECT_EQ(text(DateTimeUtils::SetHWSDateTime(t, 23, 5, 0)), "2023-06-05 23:05:00");

    eng::LogCapture log;
    std::tm now = DateTimeUtils::UtcNow();
    // An hour of 25 is not clamped: the call logs an exception text and falls back to the current
    // UTC time. Only year and day are compared, because the seconds may move on between the two
    // calls.
    std::tm bad = DateTimeUtils::SetHWSDateTime(t, 25, 0, 0);
    EXPECT_EQ(bad.tm_year, now.tm_year);
    EXPECT_EQ(bad.tm_mday, now.tm_mday);
    EXPECT_TRUE(log.contains("[Exception] ConvertTextToDateTime :"));
    std::tm out{};
    // ParseExact refuses where the setters clamp: a missing digit, a trailing character, 30
    // February or another layout all give false.
    for (const char* wrong : {"2023060507080", "20230605070809x", "20230230000000", "2023-06-05", "2023060524000"})
        EXPECT_FALSE(DateTimeUtils::ParseExact(wrong, "yyyyMMddHHmmss", out)) << wrong;
}

TEST(DateTimeUtilsTest, TypesAndLines) {
    EXPECT_TRUE(DataTypeUtils::IsNumbericType(typeid(int64_t)));
    EXPECT_TRUE(DataTypeUtils::IsNumbericType(typeid(uint8_t)));
    // "Numbericype" checks cover integers; a double does not count, and float is tested under the
    // precision check instead.
    EXPECT_FALSE(DataTypeUtils::IsNumbericType(typeid(double)));
    EXPECT_TRUE(DataTypeUtils::IsPrecisionType(typeid(float)));
    EXPECT_FALSE(DataTypeUtils::IsPrecisionType(typeid(std::string)));
    EXPECT_TRUE(DataTypeUtils::CmpType(typeid(int), typeid(int32_t)));
    EXPECT_EQ(StringUtils::CombinStringWithNewline({"a", "b", "c"}), "a\nb\nc");
    eng::LogCapture log;
    // An empty list does not throw: the result is an empty string and the complaint goes to the
    // log.
    EXPECT_EQ(StringUtils::CombinStringWithNewline({}), "");
    EXPECT_TRUE(log.contains("[Exception] params null or empty"));
}

TEST(PlatformRulesTest, StorageNeedsMoreThanTwiceTheSizeWithoutOverflow) {
    constexpr uint64_t MB = 1000 * 1000;
    EXPECT_FALSE(KVAndroidApplication::EnoughSpace(100 * MB, 150 * MB));
    // Exactly twice the size is still too little; 201 MB for 100 MB is the first row that passes.
    EXPECT_FALSE(KVAndroidApplication::EnoughSpace(100 * MB, 200 * MB));
    EXPECT_TRUE(KVAndroidApplication::EnoughSpace(100 * MB, 201 * MB));
    // The size is 2^63, and doubled in 64 bits it becomes 0, which any amount of free space would
    // exceed.
    EXPECT_FALSE(KVAndroidApplication::EnoughSpace(UINT64_MAX / 2 + 1, UINT64_MAX))
        << "2x would wrap to a small number";
    // Doubled, this wraps to UINT64_MAX - 1, one below the free space, so a plain comparison would
    // say yes.
    EXPECT_FALSE(KVAndroidApplication::EnoughSpace(UINT64_MAX, UINT64_MAX));
    EXPECT_TRUE(KVAndroidApplication::EnoughSpace(0, 1));
}

TEST(PlatformRulesTest, DeviceClassBySize) {
    struct Case {
        int w, h;
        DeviceType type;
    };
    // Shape alone does not decide: 800x600 and 1024x768 are both 4:3 but differ in class. Width
    // and height are not interchangeable either, since 1024x768 is a tablet and 768x1024 a phone.
    for (const Case& c : {Case{1920, 1200, DeviceType::Tablet}, Case{2560, 1440, DeviceType::Phone},
                          Case{1024, 768, DeviceType::Tablet}, Case{800, 600, DeviceType::Phone},
                          Case{1200, 1920, DeviceType::Tablet}, Case{768, 1024, DeviceType::Phone}})
        EXPECT_EQ(KVSettingAppInfomation::deviceTypeFor(c.w, c.h), c.type) << c.w << "x" << c.h;
}

TEST(PlatformRulesTest, SettingsAssetGivesIdsAndMovesEveryServiceAddress) {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    auto& s = KVSettingAppInfomation::Instance();
    EXPECT_EQ(s.AppURLScheme, "puzzleparade");
    EXPECT_EQ(KVSettingAppInfomation::GetAppId(), s.appId_googlemarket);
    EXPECT_EQ(KVSettingAppInfomation::GetstoreId(), s.storeId_googlemarket);
    EXPECT_EQ(s.logServerUrl, "http://127.0.0.1:8787/q.php");
    // The origin is given with a trailing slash, yet the addresses come out with a single one. The
    // paths stay and only the origin changes.
    EngineEditor::KVProjectAppSettings::setServicesOrigin("http://127.0.0.1:40000/");
    EXPECT_EQ(KVSettingAppInfomation::Instance().logServerUrl, "http://127.0.0.1:40000/q.php");
    EXPECT_EQ(KVSettingAppInfomation::Instance().storePageUrl, "http://127.0.0.1:40000/store");
    // The log sender follows the new origin without being set up again.
    EXPECT_EQ(KVLogSender::url(), "http://127.0.0.1:40000/q.php");

    // A server off this machine is always spoken to over https.
    auto remote = EngineEditor::KVProjectAppSettings::load();
    remote->logServerUrl = "http://logs.example.test/q.php";
    KVSettingAppInfomation::Override(remote);
    EXPECT_EQ(KVLogSender::url(), "https://logs.example.test/q.php");
    pftest::resetPlatformStatics();
}

TEST(TimeCheckerTest, ReportsThePreviousRunOnceAndOnlyAboveOneSecond) {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    EngineEditor::KVProjectAppSettings::setServicesOrigin("http://127.0.0.1:1");  // nobody listens
    // Stored before the first Instance() call, because creating the checker is what reports the
    // previous run.
    eng::Preferences::shared().setFloat(TimeChecker::timeKey, 125.7f);
    uint64_t mark = eng::Trace::lastMark();
    TimeChecker::Instance();
    auto logs = pftest::traced("eventlog", mark);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["name"], "tts");
    // The fraction is cut, not rounded: 125.7 is reported as 125.
    EXPECT_EQ(logs[0]["data"], (nlohmann::json{{"stime", 125}}));
    // Cleared once reported, so the same run is not counted again at the next start.
    EXPECT_EQ(TimeChecker::savedTime(), 0.0f);

    // Foreground time: focus lost at t, back after a pause, lost again.
    auto* tc = TimeChecker::Instance();
    h.step(60);
    tc->onApplicationFocus(false);
    float first = TimeChecker::savedTime();
    EXPECT_NEAR(first, eng::Time::time(), 1e-3);
    h.step(120);
    tc->onApplicationFocus(true);
    // 30 frames at 60 a second add 0.5 s. The 120 frames stepped without focus would have added 2
    // s.
    h.step(30);
    tc->onApplicationFocus(false);
    EXPECT_NEAR(TimeChecker::savedTime(), first + 0.5f, 0.02f) << "the background period does not count";
    pftest::resetPlatformStatics();
}

TEST(PlatformRulesTest, VersionFileAddressFollowsTestModeAndDeviceClass) {
    // This size falls in the tablet class, hence the "_tablet" ending of the addresses below.
    testsupport::HeadlessEngine h{{.width = 1024, .height = 768, .builtInAssets = true}};
    // No platform layer yet: logged, and the test address.
    std::string early = KVSettingAppInfomation::GetPatcherUrl();
    EXPECT_EQ(early, "http://127.0.0.1:8787/version/puzzleparade_tablet");
    EXPECT_FALSE(KVApplication::HasInstance()) << "asking does not start the app";
    // With the Android layer the address gains "/app"; with the editor layer it returns to the
    // test address.
    KVApplication::Instance()->application = KVAndroidApplication::Instance();
    EXPECT_EQ(KVSettingAppInfomation::GetPatcherUrl(), "http://127.0.0.1:8787/app/version/puzzleparade_tablet");
    KVEditorApplication editor;
    KVApplication::Instance()->application = &editor;
    EXPECT_EQ(KVSettingAppInfomation::GetPatcherUrl(), "http://127.0.0.1:8787/version/puzzleparade_tablet");
    // The editor object is a local, so the pointer to it must be gone before the test returns.
    KVApplication::Instance()->application = nullptr;
    pftest::resetPlatformStatics();
}
