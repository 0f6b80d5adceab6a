// The parents' page through the real engine: every choice is on screen and reachable by touch at
// 4:3, 16:9 and 19.5:9, each control writes its setting, the page is modal, and the data view
// shows the game's own records and resets the install id.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/World.h"
#include "engine/data/Preferences.h"
#include "engine/input/Input.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Text.h"
#include "game/base/OutgoingRecords.h"
#include "game/base/ParentSettings.h"
#include "game/host/KVSceneController.h"
#include "game/info/KVTBIDInfoPopup.h"
#include "game/parents/ParentsCommands.h"
#include "game/parents/ParentsPage.h"
#include "game/parents/ParentsWidgets.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/KVSoundManager.h"
#include "game/telemetry/KVFirebaseManager.h"
#include "game/telemetry/KVLogSender.h"
#include "game/touch/KVBaseFramework.h"
#include "platform/HostedKit.h"
#include "platform/ParentalGate.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Taps.h"

using game::parents::OutgoingRecord;
using game::parents::OutgoingRecords;
using game::parents::ParentSettings;
using game::parents::ParentsPage;
using Kestrova::Util::KVBaseFramework;
using Kestrova::Util::KVLogSender;

namespace {

// Holds an engine with the parents' page open on it. It is a plain object and not a test fixture,
// so one test can build it again for each screen shape and language.
struct Page {
    testsupport::HeadlessEngine h;
    int width, height;
    // Settings go back to their defaults and the language is chosen before the page opens, so the
    // page starts from known values. The two frames let it settle before a test measures or taps
    // anything.
    explicit Page(int w = 1280, int hgt = 720, plat::SystemLanguage language = plat::SystemLanguage::English)
        : h({.width = w, .height = hgt, .builtInAssets = true}), width(w), height(hgt) {
        Kestrova::Util::KVLanguageManager::resetForTests();
        Kestrova::Util::KVLanguageManager::ContentsLanguage(language);
        ParentSettings::resetAll();
        ParentsPage::Open();
        h.step(2);
    }
    // Settings, log sender and touch ban are static and would reach the next test. The ban needs
    // clearing here because most tests end with the page still open. The body runs before the
    // members are destroyed, so the engine is still alive.
    ~Page() {
        ParentSettings::resetAll();
        KVLogSender::resetForTests();
        KVBaseFramework::isTouchBen = false;
    }
    // Paths are given from the panel down, and an empty path means the panel itself. The result is
    // null when there is no such object.
    eng::SceneObject* find(const std::string& below) {
        return h.engine().world().find(below.empty() ? std::string("ParentsPage/Panel") : "ParentsPage/Panel/" + below);
    }
    std::optional<eng::Rect> rectOf(const std::string& below) {
        eng::SceneObject* o = find(below);
        return o ? h.engine().screenRectOf(o) : std::nullopt;
    }
    std::string textOf(const std::string& below) {
        eng::SceneObject* o = find(below);
        auto* t = o ? o->getComponent<eng::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // A finger taps the centre of the object, as a screenshot shows it.
    bool tap(const std::string& below) {
        auto r = rectOf(below);
        if (!r) return false;
        // Screen rectangles count y from the top and touches count it from the bottom, so y is
        // turned over: on a screen 720 high, a centre at 100 is touched at 620.
        eng::Vec2 p{r->center().x, static_cast<float>(height) - r->center().y};
        eng::Input::injectTouch(0, eng::TouchPhase::Began, p);
        // A frame between press and release, so that the page sees them one after the other.
        h.step();
        eng::Input::injectTouch(0, eng::TouchPhase::Ended, p);
        h.step();
        return true;
    }
};

// One row of the control table: what to tap, how to tell that the setting moved, and the text to
// expect. When shows is null, valuePath is not read.
struct ControlCase {
    const char* control;
    std::function<bool()> changed;  // the setting moved as the control says
    const char* shows;              // the text beside it afterwards, or null
    const char* valuePath;
};

const ControlCase kControls[] = {
    {"Main/Music/Minus", [] { return ParentSettings::musicVolume() == 0.9f; }, "90 %", "Main/Music/Value"},
    {"Main/Music/Plus", [] { return ParentSettings::musicVolume() == 1.0f; }, "100 %", "Main/Music/Value"},
    {"Main/Music/Switch", [] { return ParentSettings::musicMuted(); }, nullptr, nullptr},
    {"Main/Effects/Minus", [] { return ParentSettings::effectsVolume() == 0.9f; }, "90 %", "Main/Effects/Value"},
    {"Main/Effects/Switch", [] { return ParentSettings::effectsMuted(); }, nullptr, nullptr},
    {"Main/PlayTime/Controls/Plus", [] { return ParentSettings::playMinutes() == 10; }, "10 min",
     "Main/PlayTime/Controls/Value"},
    {"Main/PlayTime/Controls/Minus", [] { return ParentSettings::playMinutes() == 0; }, "Off",
     "Main/PlayTime/Controls/Value"},
    {"Main/CalmMotion/Switch", [] { return ParentSettings::calmMotion(); }, nullptr, nullptr},
    {"Main/LeftHand/Switch", [] { return ParentSettings::leftHand(); }, nullptr, nullptr},
    {"Main/TapToPlace/Switch", [] { return ParentSettings::tapToPlace(); }, nullptr, nullptr},
    {"Main/HelpingHand/Switch", [] { return ParentSettings::helpingHand(); }, nullptr, nullptr},
    {"Main/Analytics/Switch", [] { return ParentSettings::analyticsOff(); }, nullptr, nullptr},
};

// Allows half a pixel on each side for rounding: an inner left edge at -0.4 still counts as inside
// an outer edge at 0.
bool inside(const eng::Rect& inner, const eng::Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.x + inner.w <= outer.x + outer.w + 0.5f &&
           inner.y + inner.h <= outer.y + outer.h + 0.5f;
}

// What a parent reads and presses on the main view, the title row included: every text and button.
std::vector<eng::SceneObject*> pageItems(eng::SceneObject* panel) {
    std::vector<eng::SceneObject*> items;
    // A std::function, because the walk has to call itself for the children.
    std::function<void(eng::SceneObject*)> walk = [&](eng::SceneObject* o) {
        // A switched-off object ends the walk for its whole branch, so a hidden view adds nothing
        // to the list.
        if (!o->activeInHierarchy()) return;
        auto* t = o->getComponent<eng::Text>();
        // A button and the label inside it are both collected, the button first. Code comparing
        // items in pairs has to leave out such relatives.
        if (o->getComponent<eng::Button>() || (t && !t->text.empty())) items.push_back(o);
        for (eng::SceneObject* c : o->children()) walk(c);
    };
    walk(panel);
    return items;
}

// The text as drawn lies inside its rectangle on screen (a best-fit text that cannot shrink far
// enough is drawn at its smallest size and spills over).
bool fitsAsDrawn(const eng::Text& t, const eng::Rect& onScreen) {
    // A text with nothing rendered yet counts as not fitting. The extra pixel takes up rounding
    // between the drawn size and the rectangle.
    const auto& shown = t.renderedTexture();
    return shown && shown->width() <= onScreen.w + 1 && shown->height() <= onScreen.h + 1;
}

}  // namespace

// Goes through the whole control table at each of the three shapes, with a new page for each so
// that the settings start from their defaults again.
TEST(ParentsPageTest, EveryControlIsOnScreenAndWritesItsSettingAtEachShape) {
    const std::pair<int, int> shapes[] = {{1024, 768}, {1280, 720}, {1560, 720}};
    for (auto [w, hgt] : shapes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
        Page page(w, hgt);
        Kestrova::Util::KVSoundManager::Instance();
        // Counts over the whole list of started sounds, so a caller compares the number before and
        // after a tap. The name is searched for within the clip's text and need not be all of it.
        auto clicks = [] {
            const auto& starts = eng::Audio::backend()->starts();
            return std::count_if(starts.begin(), starts.end(), [](const eng::SoundStart& s) {
                return s.clip.find(game::parents::Widgets::kClickSound) != std::string::npos;
            });
        };
        const eng::Rect screen{0, 0, static_cast<float>(w), static_cast<float>(hgt)};
        auto panel = page.rectOf("");
        ASSERT_TRUE(panel);
        EXPECT_TRUE(inside(*panel, screen));
        EXPECT_EQ(page.textOf("Title"), "For parents");
        for (const auto& c : kControls) {
            SCOPED_TRACE(c.control);
            auto r = page.rectOf(c.control);
            ASSERT_TRUE(r);
            EXPECT_TRUE(inside(*r, *panel)) << "within the page";
            // The smaller side counts. The scale is the tighter of the two screen ratios: 1024x768
            // gives min(0.8, 1.07) = 0.8, so 44.8 pixels less the half pixel; 1560x720 gives 1, so
            // 56.
            EXPECT_GE(std::min(r->w, r->h), 56 * std::min(w / 1280.0f, hgt / 720.0f) - 0.5f) << "big enough to hit";
            // Each case starts from the state the one before left, as a parent would go down the list.
            const auto clicked = clicks();
            ASSERT_TRUE(page.tap(c.control));
            EXPECT_TRUE(c.changed());
            EXPECT_EQ(clicks(), clicked + 1) << "one click sound, as every button in the game makes";
            // Only the volume and play time rows have a value written beside them; the switches
            // have none to compare.
            if (c.shows) {
                EXPECT_EQ(page.textOf(c.valuePath), c.shows);
            }
        }
    }
}

TEST(ParentsPageTest, RowHintsShareOneSizeAndKeepClearOfTheirCardsInEveryLanguage) {
    using plat::SystemLanguage;
    const char* hints[] = {"Main/PlayTime/Hint", "Main/CalmMotion/Hint", "Main/LeftHand/Hint", "Main/TapToPlace/Hint",
                           "Main/HelpingHand/Hint"};
    for (SystemLanguage lang : {SystemLanguage::English, SystemLanguage::Spanish, SystemLanguage::Portuguese,
                                SystemLanguage::Korean, SystemLanguage::Japanese, SystemLanguage::ChineseSimplified}) {
        SCOPED_TRACE(static_cast<int>(lang));
        Page page(1280, 720, lang);
        // Filled by the first hint, after which the others must match it. It starts empty for each
        // language, so languages may differ in size from one another.
        std::optional<float> size;
        for (const char* path : hints) {
            SCOPED_TRACE(path);
            eng::SceneObject* o = page.find(path);
            ASSERT_NE(o, nullptr);
            auto* t = o->getComponent<eng::Text>();
            ASSERT_NE(t, nullptr);
            if (!size) size = t->fontSize;
            EXPECT_EQ(t->fontSize, *size) << "one size for every hint";
            EXPECT_FALSE(t->bestFit) << "no hint shrinks on its own";
            EXPECT_GE(t->fontSize, 18);
            // Compares the height the wrapped text needs with the height of its box, so a longer
            // translation fails here before it is cut off or spills over.
            EXPECT_LE(t->preferredHeight(), o->rectSize().y) << "the whole hint fits its box";
            auto hint = page.rectOf(path), card = page.h.engine().screenRectOf(o->parent());
            ASSERT_TRUE(hint && card);
            // y grows downwards here, so y + h is the bottom edge. A card ending at 300 needs its
            // hint to end at 290 or higher up.
            EXPECT_GE(card->y + card->h - (hint->y + hint->h), 10.0f) << "clear of the card's bottom edge";
        }
    }
}

// Builds 18 pages, six languages at three shapes, and on each compares every visible text and
// button with every other.
TEST(ParentsPageTest, EveryHeadingLabelAndControlHasItsOwnRoomInEveryLanguageAtEachShape) {
    using plat::SystemLanguage;
    const std::pair<int, int> shapes[] = {{1024, 768}, {1280, 720}, {1560, 720}};
    for (SystemLanguage lang : {SystemLanguage::English, SystemLanguage::Spanish, SystemLanguage::Portuguese,
                                SystemLanguage::Korean, SystemLanguage::Japanese, SystemLanguage::ChineseSimplified})
        for (auto [w, hgt] : shapes) {
            SCOPED_TRACE(std::to_string(static_cast<int>(lang)) + " at " + std::to_string(w) + "x" +
                         std::to_string(hgt));
            Page page(w, hgt, lang);
            const float scale = std::min(w / 1280.0f, hgt / 720.0f);
            auto& engine = page.h.engine();
            const std::vector<eng::SceneObject*> items = pageItems(page.find(""));
            // Guards the loops below, which would pass without checking anything if the walk found
            // no items.
            ASSERT_GT(items.size(), 30u);
            for (size_t i = 0; i < items.size(); ++i) {
                eng::SceneObject* a = items[i];
                const std::string name = a->path();
                auto ra = engine.screenRectOf(a);
                ASSERT_TRUE(ra) << name;
                if (a->getComponent<eng::Button>()) {
                    // Scaled with the screen: 64 pixels at 1280x720, and 51.2 at 1024x768, where
                    // the scale is 0.8.
                    EXPECT_GE(std::min(ra->w, ra->h), 64 * scale - 0.5f) << name << ": a finger's size";
                }
                if (auto* t = a->getComponent<eng::Text>()) {
                    EXPECT_TRUE(fitsAsDrawn(*t, *ra)) << name << ": \"" << t->text << "\" spills over";
                    // Rounded down because glyphs are drawn at whole pixel sizes: 18 * 0.8 = 14.4
                    // asks for at least 14.
                    EXPECT_GE(t->renderedPixelSize(), std::floor(18 * scale)) << name << ": readable";
                }
                // Starts after i, so each pair is compared once and no item with itself.
                for (size_t j = i + 1; j < items.size(); ++j) {
                    eng::SceneObject* b = items[j];
                    if (a->isChildOf(b) || b->isChildOf(a)) continue;  // a pill's own label
                    auto rb = engine.screenRectOf(b);
                    ASSERT_TRUE(rb);
                    // The overlap along one axis; a negative value is a gap. Spans 100 to 150 and
                    // 140 to 170 give 150 - 140 = 10. Two items share room only if both axes
                    // overlap by more than half a pixel, so items that merely touch, or stand in
                    // one row side by side, pass.
                    const float dx = std::min(ra->x + ra->w, rb->x + rb->w) - std::max(ra->x, rb->x);
                    const float dy = std::min(ra->y + ra->h, rb->y + rb->h) - std::max(ra->y, rb->y);
                    EXPECT_FALSE(dx > 0.5f && dy > 0.5f) << name << " and " << b->path() << " share room";
                }
            }
            // The keyboard reaches every control, reading the page from its top-left corner.
            const auto order = eng::Focus::candidates();
            ASSERT_FALSE(order.empty());
            EXPECT_EQ(order.front(), page.find("Main/PhotosButton"));
            // Only buttons must be reachable; plain texts are in the list too but take no focus
            // here.
            for (eng::SceneObject* o : items)
                if (o->getComponent<eng::Button>()) {
                    EXPECT_NE(std::find(order.begin(), order.end(), o), order.end()) << o->path() << ": no focus";
                }
        }
}

TEST(ParentsPageTest, SwitchesShowSettingsChangedElsewhereAndTheBackKeyClosesThePage) {
    Page page;
    EXPECT_TRUE(KVBaseFramework::isTouchBen) << "nothing below the page takes a touch";
    // Both settings are changed behind the page's back, and one frame is enough for it to show
    // them.
    ParentSettings::setTapToPlace(true);
    ParentSettings::setEffectsVolume(0.35f);
    page.h.step();
    EXPECT_EQ(page.textOf("Main/Effects/Value"), "35 %");
    // From 35 % a step down gives 30 % and not 25 %: the buttons move to the next ten, so an odd
    // value set elsewhere comes back onto the scale.
    ASSERT_TRUE(page.tap("Main/Effects/Minus"));
    EXPECT_FLOAT_EQ(ParentSettings::effectsVolume(), 0.3f) << "a step down lands on the tens";
    ASSERT_TRUE(page.tap("Main/TapToPlace/Switch"));
    EXPECT_FALSE(ParentSettings::tapToPlace()) << "the switch showed the outside change, so one tap turns it off";

    bool closed = false;
    // onClosed is static and the handler holds a reference to a local variable, so it is removed
    // again before the test returns.
    int closedHandler = ParentsPage::onClosed.add([&closed] { closed = true; });
    eng::Input::injectKey(eng::Key::Escape, true);
    page.h.step();
    eng::Input::injectKey(eng::Key::Escape, false);
    page.h.step(2);
    ParentsPage::onClosed.remove(closedHandler);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(ParentsPage::IsOpen());
    // The page puts back the ban it found on opening, which was off here. The popup test below has
    // the opposite case.
    EXPECT_FALSE(KVBaseFramework::isTouchBen) << "the ban from before the page is back";
}

// 0 minutes means off, and the step from it goes straight to 10, past 5. Both ends hold: 60 stays
// 60 and 0 stays 0. A value between steps moves to its neighbour in the chosen direction, so 12
// becomes 15 going up and 10 going down.
TEST(ParentsPageTest, PlayTimeStepsRunOffThenTenToSixtyInFives) {
    struct Step {
        int from, direction, to;
    };
    for (Step s : {Step{0, +1, 10}, Step{10, +1, 15}, Step{55, +1, 60}, Step{60, +1, 60}, Step{12, +1, 15},
                   Step{0, -1, 0}, Step{10, -1, 0}, Step{15, -1, 10}, Step{12, -1, 10}, Step{60, -1, 55}})
        EXPECT_EQ(ParentsPage::nextPlayMinutes(s.from, s.direction), s.to) << s.from << " " << s.direction;
}

TEST(ParentsPageTest, TheDataViewListsTheLatestRecordsAndResetsTheInstallId) {
    Page page;
    // The records are static, so those from earlier tests or from opening the page are removed to
    // get the empty list's text.
    OutgoingRecords::clear();
    ASSERT_TRUE(page.tap("Main/Analytics/DataButton"));
    ASSERT_TRUE(ParentsPage::Current()->showingData());
    EXPECT_EQ(page.textOf("Data/Records/Line0"), "Nothing has been sent since the game started.");
    for (const char* where : {"Data/EventLog/Text", "Data/AnalyticsInfo/Text", "Data/PushInfo/Text"})
        EXPECT_NE(page.textOf(where).find("127.0.0.1"), std::string::npos) << where << ": names where it goes";

    // What the senders record shows, newest first; analytics switched off adds nothing.
    Kestrova::Util::KVFirebaseManager::SendEventLog("game_play");
    OutgoingRecords::add(OutgoingRecord::Kind::EventLog, OutgoingRecord::State::Kept, "start_app",
                         "http://127.0.0.1:8787/q.php");
    // Switched off before the next event, which must then leave no record: the empty third line
    // further down shows that it did not.
    ParentSettings::setAnalyticsOff(true);
    Kestrova::Util::KVFirebaseManager::SendEventLog("show_hint");
    // The view is left and opened again before its lines are read; that an open view follows new
    // records is not tested here.
    ASSERT_TRUE(page.tap("Data/Back"));
    ASSERT_TRUE(page.tap("Main/Analytics/DataButton"));
    // start_app was added after game_play, so it stands on the first line.
    const std::string first = page.textOf("Data/Records/Line0"), second = page.textOf("Data/Records/Line1");
    EXPECT_NE(first.find("start_app"), std::string::npos) << first;
    EXPECT_NE(first.find("kept to resend"), std::string::npos) << first;
    EXPECT_NE(second.find("game_play"), std::string::npos) << second;
    EXPECT_NE(second.find("queued"), std::string::npos) << second;
    EXPECT_EQ(page.textOf("Data/Records/Line2"), "");

    KVLogSender::SetUserData();
    // A copy, because the reset changes the static id itself.
    const std::string before = KVLogSender::id;
    auto& prefs = eng::Preferences::shared();
    // Stored only so that there is a token to lose: the reset must remove it together with the old
    // id.
    prefs.setString(plat::HostedKits::kPushTokenKey, "0123456789abcdef0123456789abcdef01234567");
    ASSERT_TRUE(page.tap("Data/InstallIdCard/ResetId"));
    EXPECT_NE(KVLogSender::id, before);
    EXPECT_EQ(KVLogSender::id.size(), 32u);
    EXPECT_EQ(prefs.getString(KVLogSender::kInstallIdKey), KVLogSender::id) << "kept for the next start";
    EXPECT_EQ(prefs.getString(plat::HostedKits::kPushTokenKey, ""), "") << "the old id's push token is dropped";
    // The page shows just the first eight characters of the new id, followed by an ellipsis.
    EXPECT_EQ(page.textOf("Data/InstallIdCard/InstallId"), "Install id: " + KVLogSender::id.substr(0, 8) + "…");
}

// Begins at the main scene and not with Page, because the way to the page is what is tested: info
// button, gate, popup, then the parents' button.
TEST(ParentsPageTest, TheInformationPopupOpensThePageOnlyBehindTheGate) {
    testsupport::HeadlessEngine h({.builtInAssets = true});
    Kestrova::Util::KVLanguageManager::resetForTests();
    Kestrova::Util::KVLanguageManager::ContentsLanguage(plat::SystemLanguage::English);
    Kestrova::Util::KVSceneController::Instance();
    game::parents::startParents();
    ASSERT_TRUE(eng::SceneManager::loadNow("MainScene"));
    h.step(2);
    // Takes a full path from the root of the world, since the gate, the popup and the canvas are
    // not under the page's panel. It returns false when the object has no place on screen, so
    // callers can assert on it.
    auto tap = [&h](const std::string& path) {
        eng::SceneObject* o = h.engine().world().find(path);
        auto r = o ? h.engine().screenRectOf(o) : std::nullopt;
        if (!r) return false;
        eng::Vec2 p = testsupport::inputOf(r->center());
        eng::Input::injectTouch(0, eng::TouchPhase::Began, p);
        h.step();
        eng::Input::injectTouch(0, eng::TouchPhase::Ended, p);
        h.step();
        return true;
    };
    // Presses and releases the back key, with a frame between them and two after, so that whatever
    // it closes is gone before the next check.
    auto pressBack = [&h] {
        eng::Input::injectKey(eng::Key::Escape, true);
        h.step();
        eng::Input::injectKey(eng::Key::Escape, false);
        h.step(2);
    };
    const std::string popup = "PopupLoginInfo_landscape";

    ASSERT_TRUE(tap("Canvas/InfoButton"));
    ASSERT_TRUE(plat::ParentalGate::isOpen()) << "the way to the page starts at the gate";
    pressBack();  // the gate refused: no popup, no page
    EXPECT_EQ(h.engine().world().find(popup), nullptr);
    EXPECT_FALSE(ParentsPage::IsOpen());

    ASSERT_TRUE(tap("Canvas/InfoButton"));
    ASSERT_TRUE(plat::ParentalGate::isOpen());
    // The question names its numbers in English words, which is why the language is set to English
    // above. Reading splits at white space only, so a number word is recognised only when it
    // stands apart from any punctuation.
    std::istringstream in(plat::ParentalGate::questionText());
    const std::map<std::string, int> numbers = {{"three", 3}, {"four", 4},  {"five", 5}, {"six", 6},
                                                {"seven", 7}, {"eight", 8}, {"nine", 9}};
    // Starts at 1 so that each number found can be multiplied in; words that are no numbers are
    // passed over. "seven" and "eight" give 56.
    int product = 1;
    for (std::string w; in >> w;)
        if (auto it = numbers.find(w); it != numbers.end()) product *= it->second;
    // The answer is typed digit by digit from the left: 56 taps Key5 and then Key6.
    for (char c : std::to_string(product)) ASSERT_TRUE(tap(std::string("ParentalGate/Panel/Keys/Key") + c));
    ASSERT_TRUE(tap("ParentalGate/Panel/OK"));
    h.step();
    ASSERT_NE(h.engine().world().find(popup), nullptr);
    ASSERT_TRUE(tap(popup + "/Panel/ParentsButton"));
    h.step();
    ASSERT_TRUE(ParentsPage::IsOpen());
    EXPECT_FALSE(plat::ParentalGate::isOpen()) << "the popup was the gate's answer; the page asks no more";

    // The back key closes the page alone; the popup is still there below it.
    pressBack();
    EXPECT_FALSE(ParentsPage::IsOpen());
    EXPECT_NE(h.engine().world().find(popup), nullptr);
    // The popup had set the ban before the page opened, so closing the page must leave it on.
    EXPECT_TRUE(KVBaseFramework::isTouchBen) << "the popup's own ban holds";
    // This handler list is static as well and is emptied so that nothing registered here runs in a
    // later test.
    Kestrova::TBID::KVTBIDInfoPopup::onParentsRequested.clear();
}
