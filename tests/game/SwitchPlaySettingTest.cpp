// Switch play on the parents' page, pressed with the keyboard's focus: its stepper walks off, the
// step times 1 to 5 s in halves and two switches, shows each, keeps it in the preferences, and the
// focus layer plays by it from the next frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Text.h"
#include "game/base/ParentSettings.h"
#include "game/parents/FocusSettings.h"
#include "game/parents/ParentsPage.h"
#include "game/services/KVLanguageManager.h"
#include "tests/support/HeadlessEngine.h"

using game::parents::FocusSettings;
using game::parents::ParentSettings;
using game::parents::ParentsPage;

namespace {

struct SwitchPlaySettingTest : ::testing::Test {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};

    void SetUp() override {
        Kestrova::Util::KVLanguageManager::resetForTests();
        Kestrova::Util::KVLanguageManager::ContentsLanguage(plat::SystemLanguage::English);
        ParentSettings::resetAll();
        FocusSettings::Install();
        ParentsPage::Open();
        h.step(2);
    }
    void TearDown() override { ParentSettings::resetAll(); }

    void press(eng::Key k) { h.pressKey(k); }
    // Tab until the focus is on the control, then Enter.
    void activate(const std::string& below) {
        eng::SceneObject* target = ParentsPage::Current()->object()->find("Panel/Main/" + below);
        ASSERT_TRUE(target) << below;
        for (int i = 0; i < 60 && eng::Focus::focused() != target; ++i) press(eng::Key::Tab);
        ASSERT_EQ(eng::Focus::focused(), target) << below << " never took the focus";
        press(eng::Key::Return);
        h.step();
    }
    std::string shown() {
        eng::SceneObject* v = ParentsPage::Current()->object()->find("Panel/Main/SwitchPlay/Value");
        auto* t = v ? v->getComponent<eng::Text>() : nullptr;
        return t ? t->text : "?";
    }
};

}  // namespace

TEST_F(SwitchPlaySettingTest, StepperWalksOffStepTimesAndTwoSwitchesAndTheFocusFollows) {
    EXPECT_EQ(shown(), "Off");
    EXPECT_FALSE(eng::Focus::switchPlay().on);
    activate("SwitchPlay/Plus");  // by the keyboard's focus, as a parent without a mouse would
    EXPECT_EQ(shown(), "1 s");
    EXPECT_TRUE(ParentSettings::switchPlay());
    // From here the ring steps by itself, so the rest of the walk goes through the stepper's own
    // setter, choice by choice; the page and the focus show each from the next frame.
    struct Step {
        int choice;
        const char* shown;
        bool on;
        float interval;
        int switches;
    };
    const Step steps[] = {{2, "1.5 s", true, 1.5f, 1},       {4, "2.5 s", true, 2.5f, 1},
                          {9, "5 s", true, 5.0f, 1},         {10, "2 switches", true, 5.0f, 2},
                          {14, "2 switches", true, 5.0f, 2}, {3, "2 s", true, 2.0f, 1},
                          {0, "Off", false, 2.0f, 1},        {-2, "Off", false, 2.0f, 1}};
    for (const Step& st : steps) {
        FocusSettings::SetChoice(st.choice);
        h.step(2);
        EXPECT_EQ(shown(), st.shown) << st.choice;
        eng::SwitchPlay applied = eng::Focus::switchPlay();
        EXPECT_EQ(applied.on, st.on) << st.choice;
        EXPECT_FLOAT_EQ(applied.interval, st.interval) << st.choice;
        EXPECT_EQ(applied.switches, st.switches) << st.choice;
    }
    EXPECT_EQ(FocusSettings::Choice(), 0);
}

TEST_F(SwitchPlaySettingTest, StoredStepTimesOutsideTheRangeOrBetweenHalvesAreReadSafely) {
    struct Case {
        float stored, read;
    };
    const Case cases[] = {{0.2f, 1.0f}, {9.0f, 5.0f}, {2.3f, 2.5f}, {2.2f, 2.0f}};
    for (const Case& c : cases) {
        ParentSettings::setSwitchSeconds(c.stored);
        EXPECT_FLOAT_EQ(ParentSettings::switchSeconds(), c.read) << c.stored;
    }
}
