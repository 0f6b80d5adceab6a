// The marketing-consent question and the reminders it schedules, through a headless engine with
// the recording dialogs and notification schedule.
#include <gtest/gtest.h>

#include <ctime>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Preferences.h"
#include "game/services/DateTimeUtils.h"
#include "game/telemetry/PushNotification.h"
#include "platform/RecordingFacilities.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace Kestrova::Util;

namespace {

// Runs the consent component in a headless engine and checks what it shows, stores and schedules.
// device() builds a fresh engine and installs the recording dialogs and notifications,
// startScene() adds the component and steps frames, and the tests then answer the dialog and read
// the recorders. The raw recorder pointers belong to the facilities installed by the latest
// device(), so that call comes before anything else in a test.
struct PushConsentTest : ::testing::Test {
    std::unique_ptr<testsupport::HeadlessEngine> h;
    plat::RecordingDialogs* dialogs = nullptr;
    plat::RecordingNotifications* notes = nullptr;

    void TearDown() override {
        h.reset();
        pftest::resetPlatformStatics();
    }
    void device(const std::string& locale) {
        // The reset goes first because it also clears the facilities and the locale override that
        // are set below.
        pftest::resetPlatformStatics();
        h = std::make_unique<testsupport::HeadlessEngine>(testsupport::HeadlessOptions{.builtInAssets = true});
        plat::Device::overrideLocale(locale);
        auto d = std::make_unique<plat::RecordingDialogs>();
        // The raw pointer is taken before the move, which hands ownership to Facilities and leaves
        // d empty.
        dialogs = d.get();
        plat::Facilities::install(std::move(d));
        auto n = std::make_unique<plat::RecordingNotifications>();
        notes = n.get();
        plat::Facilities::install(std::move(n));
    }
    // A scene start with the consent component on it.
    void startScene() {
        // Each call adds another object to the same engine, so a second call acts as the next
        // start with the stored answer kept.
        h->engine().world().createObject("push")->addComponent<PushAgreeDialog>();
        h->step(3);
    }
    // The four reminders of the latest start: ids 1-4, 09:00 on days +1, +3, +7, +14.
    void expectReminders(size_t from) {
        // The recorded list keeps growing, so from is its length before this start: 0 for the
        // first, 4 for the second, which then expects 8 entries.
        ASSERT_EQ(notes->scheduled.size(), from + 4);
        std::tm today = DateTimeUtils::Now();
        int offsets[] = {1, 3, 7, 14};
        for (int i = 0; i < 4; ++i) {
            const auto& n = notes->scheduled[from + i];
            EXPECT_EQ(n.id, i + 1);
            EXPECT_FALSE(n.text.empty());
            std::time_t at = static_cast<std::time_t>(n.fireAt);
            std::tm fire{};
            localtime_r(&at, &fire);
            std::tm want = today;
            want.tm_mday += offsets[i];
            // Only the date of want is compared. Noon keeps that date clear of daylight-saving
            // shifts, while mktime() carries day overflow, so the 31st plus 1 becomes the 1st.
            want.tm_hour = 12;
            want.tm_isdst = -1;
            std::mktime(&want);
            EXPECT_EQ(DateTimeUtils::ConvertDateTimeToText(fire, "yyyyMMddHHmmss"),
                      DateTimeUtils::ConvertDateTimeToText(want, "yyyyMMdd") + "090000");
        }
    }
};

TEST_F(PushConsentTest, KoreanDeviceIsAskedOnceAndTheAnswerIsConfirmedStoredAndFollowedByReminders) {
    struct Case {
        bool agree;
        const char* toastLine;
        int stored;
    };
    for (Case c : {Case{true, "의 광고성 정보 알림 수신을 동의하셨습니다.", 1},
                   Case{false, "의 광고성 정보 알림 수신을 거부하셨습니다.", 0}}) {
        SCOPED_TRACE(c.agree);
        device("ko_KR.UTF-8");
        startScene();
        ASSERT_EQ(dialogs->shown.size(), 1u);
        const auto& d = dialogs->shown[0];
        EXPECT_EQ(d.title, "마케팅 정보 수신 동의");
        EXPECT_EQ(d.message, "서비스와 관련된 할인 이벤트 안내,\n고객 혜택 정보를 받으시겠습니까?");
        EXPECT_EQ(d.okText, "동의함");
        EXPECT_EQ(d.cancelText, "동의안함");
        EXPECT_TRUE(notes->scheduled.empty());  // nothing before the answer

        dialogs->answer(0, c.agree);
        h->step(1);
        ASSERT_EQ(dialogs->toasts.size(), 1u);
        std::string date = DateTimeUtils::ConvertDateTimeToText(DateTimeUtils::Now(), "yyyy.MM.dd");
        EXPECT_EQ(dialogs->toasts[0].first, date + c.toastLine + "\n(알림 수신은 설정 > 알림에서 변경 가능합니다.)");
        EXPECT_TRUE(dialogs->toasts[0].second);
        // The default of -1 tells a missing key from a stored refusal, which is 0.
        EXPECT_EQ(eng::Preferences::shared().getInt(PushAgreeDialog::PushAgreeKey, -1), c.stored);
        expectReminders(0);

        // The next start asks nothing; its reminders replace the pending ones by id.
        startScene();
        EXPECT_EQ(dialogs->shown.size(), 1u);
        expectReminders(4);
        EXPECT_EQ(notes->pending().size(), 4u);
    }
}

TEST_F(PushConsentTest, ElsewhereNothingIsAskedAndAnUnansweredQuestionComesBack) {
    device("en_US.UTF-8");
    startScene();
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_FALSE(eng::Preferences::shared().hasKey(PushAgreeDialog::PushAgreeKey));
    expectReminders(0);

    // A new device means new recorders too, so the counts below start from zero.
    device("ko_KR.UTF-8");
    startScene();
    ASSERT_EQ(dialogs->shown.size(), 1u);  // closed without an answer
    startScene();
    EXPECT_EQ(dialogs->shown.size(), 2u);
    EXPECT_FALSE(eng::Preferences::shared().hasKey(PushAgreeDialog::PushAgreeKey));
}

}  // namespace
