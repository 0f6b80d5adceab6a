// The parents' play-time limit: when it counts, when the goodbye screen comes (at once on a menu,
// after the puzzle in progress on a puzzle), and how the goodbye screen holds until the gate passes.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "game/base/GameData.h"
#include "game/base/ParentSettings.h"
#include "game/games/objectpuzzle/ObjectPuzzle.h"
#include "game/games/objectpuzzle/ObjectPuzzleManager.h"
#include "game/games/objectpuzzle/TargetPuzzle.h"
#include "game/parents/GoodbyeScreen.h"
#include "game/parents/ParentsPage.h"
#include "game/parents/PlayTimeKeeper.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/KVSoundManager.h"
#include "game/touch/KVBaseFramework.h"
#include "platform/ParentalGate.h"
#include "tests/support/HeadlessEngine.h"

using game::parents::GoodbyeScreen;
using game::parents::ParentSettings;
using game::parents::ParentsPage;
using game::parents::PlayTimeKeeper;
using Phase = PlayTimeKeeper::Phase;
using eng::TouchPhase;
using eng::Vec2;

namespace {

// Runs the play-time keeper in a headless engine, counting sixty steps to the second, so a limit
// of many minutes is reached by setting the played seconds and stepping a few frames. A table of
// cases checks the phase the keeper ends in, using scenes that hold nothing but this camera. A
// real object puzzle is then played with injected touches to its end and on through the goodbye
// screen and the gate. The last test shows the goodbye screen directly and measures its hold bar.
constexpr const char* kEmptyScene = R"({"objects": [{"name": "Main Camera", "tag": "MainCamera",
    "components": [{"type": "Camera", "orthographicSize": 5}]}]})";

// Holds a finger still on the screen for `seconds`, then lifts it.
void hold(testsupport::HeadlessEngine& h, Vec2 at, float seconds) {
    eng::Input::injectTouch(0, TouchPhase::Began, at);
    h.step();
    // The cast drops any part of a frame: 0.1 gives 6 still frames, so with the Began step the
    // finger is down for 7 steps before it lifts.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        eng::Input::injectTouch(0, TouchPhase::Stationary, at);
        h.step();
    }
    eng::Input::injectTouch(0, TouchPhase::Ended, at);
    h.step();
}

// Types the gate's answer (or a wrong one) on the keyboard and confirms.
void answerGate(testsupport::HeadlessEngine& h, bool right) {
    // The answer is the product of the number words in the question, so "three" and "four" give
    // 12. Words that aren't in this map, spelled just so, are skipped.
    static const std::map<std::string, int> numbers = {{"three", 3}, {"four", 4},  {"five", 5}, {"six", 6},
                                                       {"seven", 7}, {"eight", 8}, {"nine", 9}};
    std::istringstream in(plat::ParentalGate::questionText());
    std::string w;
    int product = 1;
    while (in >> w)
        if (auto it = numbers.find(w); it != numbers.end()) product *= it->second;
    if (!right) product += 1;
    // Down and up each get their own step, so that the same digit twice, as in the wrong answer 6
    // * 9 + 1 = 55, makes two presses.
    auto press = [&h](eng::Key k) {
        eng::Input::injectKey(k, true);
        h.step();
        eng::Input::injectKey(k, false);
        h.step();
    };
    // Relies on the digit keys following one another in the enum: 12 presses Digit0 + 1, then
    // Digit0 + 2.
    for (char c : std::to_string(product)) press(static_cast<eng::Key>(static_cast<int>(eng::Key::Digit0) + (c - '0')));
    press(eng::Key::Return);
}

struct PlayTimeFixture : ::testing::Test {
    // Runs even when an ASSERT has left the test body early, so one test's limit can't reach the
    // next.
    void TearDown() override { ParentSettings::resetAll(); }
};

struct LimitCase {
    const char* what;
    int minutes;
    const char* scene;      // where the child is when the time runs out
    bool inFront;           // the game focused
    const char* thenScene;  // a scene change after the limit, or null
    int framesAfter;        // frames stepped after the limit (and after the scene change)
    Phase want;
};

// The limits of 10, 20 and 60 minutes fall at 600, 1200 and 3600 seconds. The last row steps
// through the whole grace period and two frames more.
const LimitCase kLimits[] = {
    {"off never ends play", 0, "MainScene", true, nullptr, 120, Phase::Playing},
    {"a menu says goodbye at once", 10, "MainScene", true, nullptr, 2, Phase::Goodbye},
    {"in the background nothing counts", 10, "MainScene", false, nullptr, 600, Phase::Playing},
    {"a puzzle may go on", 10, "GameScene", true, nullptr, 600, Phase::Finishing},
    {"leaving the puzzle ends it", 20, "StickerPuzzleScene", true, "SubStickerPuzzleScene", 3, Phase::Goodbye},
    {"a puzzle never finished ends after the grace", 60, "HideNSeekScene", true, nullptr,
     static_cast<int>(PlayTimeKeeper::kGraceSeconds * 60) + 2, Phase::Goodbye},
};

}  // namespace

TEST_F(PlayTimeFixture, WhenTheLimitEndsPlay) {
    for (const LimitCase& c : kLimits) {
        SCOPED_TRACE(c.what);
        testsupport::HeadlessEngine h;
        // The scenes are alike but for their names, so the name alone tells a menu from a puzzle
        // here.
        for (const char* s :
             {"MainScene", "GameScene", "StickerPuzzleScene", "SubStickerPuzzleScene", "HideNSeekScene"})
            h.resources().write(std::string("Scenes/") + s + ".json", kEmptyScene);
        eng::Resources::rescan();
        // TearDown runs once, after the last row, so the settings are reset here before the row
        // sets its own limit.
        ParentSettings::resetAll();
        ParentSettings::setPlayMinutes(c.minutes);
        ASSERT_TRUE(eng::SceneManager::loadNow(c.scene));
        h.step();
        auto* keeper = PlayTimeKeeper::Instance();
        if (!c.inFront) h.engine().setFocused(false);
        // With the limit off, 10 minutes is used instead: the clock passes 600 seconds and play
        // must still go on.
        const double limit = (c.minutes ? c.minutes : 10) * 60.0;
        keeper->setPlayedSeconds(limit - 0.5);
        h.step(28);  // 0.47 s: not yet
        EXPECT_EQ(keeper->phase(), Phase::Playing);
        EXPECT_EQ(GoodbyeScreen::Current(), nullptr);
        // The 28 frames and these 4 make 0.53 s, so the half second left is now used up with two
        // frames to spare.
        h.step(4);
        // Checked before the scene change, so the row shows that leaving the puzzle brings the
        // goodbye, not the limit by itself.
        if (c.thenScene) {
            EXPECT_EQ(keeper->phase(), Phase::Finishing);
            ASSERT_TRUE(eng::SceneManager::loadNow(c.thenScene));
        }
        h.step(c.framesAfter);
        EXPECT_EQ(keeper->phase(), c.want);
        EXPECT_EQ(GoodbyeScreen::Current() != nullptr, c.want == Phase::Goodbye);
        if (!c.inFront) {
            // The tolerance is far below one frame's 0.017 s, so even a single counted frame would
            // fail.
            EXPECT_NEAR(keeper->playedSeconds(), limit - 0.5, 1e-6) << "no second counted";
        }
        ParentSettings::resetAll();
    }
}

// A real object puzzle played to its end after the time ran out: the praise still comes, then the
// goodbye screen, which ignores every touch and the back key until a grown-up passes the gate.
struct GoodbyeTest : PlayTimeFixture {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    ObjectPuzzleManager* m = nullptr;
    void SetUp() override {
        GameData::reset();
        Kestrova::Util::KVLanguageManager::resetForTests();
        Kestrova::Util::KVLanguageManager::ContentsLanguage(plat::SystemLanguage::English);
        ParentSettings::resetAll();
        GameData::ObjectPuzzleIdx = "0";
        ASSERT_TRUE(eng::SceneManager::loadNow("ObjectPuzzleScene"));
        h.step(2);
        m = ObjectPuzzleManager::Instance;
        ASSERT_NE(m, nullptr);
        h.step(150);  // the intro
    }
    static Vec2 screenOf(eng::Vec3 world) { return eng::Camera::main()->worldToScreen(world); }
    void place(ObjectPuzzle* p) {
        TargetPuzzle* t = m->targetPuzzleList[static_cast<size_t>(p->puzzleIdx)];
        // The drop point is the centre of the target's rectangle, taken in its local space and
        // then brought to the world. A rectangle with x = -20 and w = 100 has its centre at local
        // x = 30.
        eng::Rect r = t->object()->rectLocal();
        Vec2 w = t->object()->localToWorld().apply(Vec2{r.x + r.w / 2, r.y + r.h / 2});
        eng::Input::injectTouch(0, TouchPhase::Began, screenOf(p->object()->position()));
        h.step();
        eng::Input::injectTouch(0, TouchPhase::Moved, screenOf({w.x, w.y, 0}));
        h.step(10);
        eng::Input::injectTouch(0, TouchPhase::Ended, screenOf({w.x, w.y, 0}));
        h.step();
    }
    float musicVolume() {
        auto* sm = Kestrova::Util::KVSoundManager::Instance();
        // -1 is no real volume, so an empty pool fails the comparisons with 0 and 1.
        if (sm->audioBGMPool.empty()) return -1;
        return eng::Audio::backend()->volume(sm->audioBGMPool.front()->voice());
    }
};

TEST_F(GoodbyeTest, ThePuzzleFinishesThenGoodbyeHoldsUntilTheGatePasses) {
    ParentSettings::setPlayMinutes(10);
    auto* keeper = PlayTimeKeeper::Instance();
    keeper->setPlayedSeconds(600);
    h.step();
    ASSERT_EQ(keeper->phase(), Phase::Finishing);

    // The child plays the object to its end; the praise shows as always.
    bool praised = false;
    const std::vector<ObjectPuzzle*> pieces = m->objectPuzzleList;  // placing changes the list
    for (ObjectPuzzle* p : pieces) place(p);
    ASSERT_TRUE(m->IsEnding());
    // Stops after 900 frames, 15 s, so a goodbye that doesn't come fails the check below and can't
    // hang the test.
    for (int i = 0; i < 900 && !GoodbyeScreen::Current(); ++i) {
        // Remembered from frame to frame, since the praise need not be showing any more when the
        // goodbye screen comes.
        praised = praised || m->praiseObj->activeSelf();
        h.step();
    }
    EXPECT_TRUE(praised) << "the puzzle's own ending ran";
    ASSERT_NE(GoodbyeScreen::Current(), nullptr);
    EXPECT_EQ(keeper->phase(), Phase::Goodbye);

    // The game moves on to the next object underneath; the goodbye screen stays, the music fades.
    h.step(int(GoodbyeScreen::kMusicFadeSeconds * 60) + 30);
    ASSERT_NE(GoodbyeScreen::Current(), nullptr);
    EXPECT_EQ(GameData::ObjectPuzzleIdx, "1");
    EXPECT_EQ(musicVolume(), 0.0f) << "the music has faded out";
    EXPECT_TRUE(Kestrova::Util::KVBaseFramework::isTouchBen);

    // Taps, short presses and the back key change nothing.
    const uint64_t mark = eng::Trace::lastMark();
    hold(h, {640, 360}, 0.1f);
    hold(h, {300, 200}, GoodbyeScreen::kLongPressSeconds - 0.5f);
    eng::Input::injectKey(eng::Key::Escape, true);
    h.step();
    eng::Input::injectKey(eng::Key::Escape, false);
    h.step(30);
    // No scene event since the mark means that neither the touches nor the back key changed the
    // scene.
    for (const auto& e : eng::Trace::since(mark)) EXPECT_NE(e.kind, "scene") << e.data.dump();
    EXPECT_FALSE(plat::ParentalGate::isOpen());
    ASSERT_NE(GoodbyeScreen::Current(), nullptr);

    // A long press opens the gate; a wrong answer keeps the goodbye screen.
    hold(h, {640, 360}, GoodbyeScreen::kLongPressSeconds + 0.2f);
    ASSERT_TRUE(plat::ParentalGate::isOpen());
    answerGate(h, false);
    // A wrong answer closes the gate too, so the next try needs a new long press.
    EXPECT_FALSE(plat::ParentalGate::isOpen());
    h.step();
    ASSERT_NE(GoodbyeScreen::Current(), nullptr);
    EXPECT_EQ(keeper->phase(), Phase::Goodbye);

    // The right answer: more time, the parents' page to change the limit, the music back.
    hold(h, {640, 360}, GoodbyeScreen::kLongPressSeconds + 0.2f);
    ASSERT_TRUE(plat::ParentalGate::isOpen());
    answerGate(h, true);
    h.step(2);
    EXPECT_EQ(GoodbyeScreen::Current(), nullptr);
    EXPECT_EQ(keeper->phase(), Phase::Playing);
    // The count has started again, so only the few frames since the answer may be on it.
    EXPECT_LT(keeper->playedSeconds(), 1.0);
    EXPECT_TRUE(ParentsPage::IsOpen());
    EXPECT_FLOAT_EQ(musicVolume(), 1.0f);
    ParentsPage::Current()->Close();
    h.step(2);
    EXPECT_FALSE(Kestrova::Util::KVBaseFramework::isTouchBen) << "the child can play again";
}

TEST_F(PlayTimeFixture, TheGoodbyeHoldShowsItsProgressOnlyWhileHeld) {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    ASSERT_NE(GoodbyeScreen::Show(), nullptr);
    h.step(2);
    eng::SceneObject* track = GoodbyeScreen::Current()->object()->find("Hold");
    ASSERT_NE(track, nullptr);
    eng::SceneObject* bar = track->find("Bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(track->activeInHierarchy()) << "nothing held, no bar";

    const Vec2 at{640, 360};
    eng::Input::injectTouch(0, TouchPhase::Began, at);
    h.step();
    // Unlike hold, this leaves the finger down, so two calls in a row make one longer press.
    auto holdFor = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            eng::Input::injectTouch(0, TouchPhase::Stationary, at);
            h.step();
        }
    };
    holdFor(GoodbyeScreen::kLongPressSeconds / 4);
    ASSERT_TRUE(track->activeInHierarchy());
    const float quarter = h.engine().screenRectOf(bar)->w;
    holdFor(GoodbyeScreen::kLongPressSeconds / 4);
    const float half = h.engine().screenRectOf(bar)->w;
    const float full = h.engine().screenRectOf(track)->w;
    EXPECT_NEAR(half / full, 0.5f, 0.05f) << "half the hold, half the bar";
    // A bar that fills evenly is twice as wide at half time as at a quarter. The margin, a
    // twentieth of the track, takes in the extra frame of the Began step.
    EXPECT_NEAR(half, 2 * quarter, full * 0.05f) << "it fills steadily";

    eng::Input::injectTouch(0, TouchPhase::Ended, at);
    h.step();
    EXPECT_FALSE(track->activeInHierarchy()) << "let go early: the bar goes, and starts over next time";
    eng::Input::injectTouch(0, TouchPhase::Began, at);
    h.step();
    holdFor(GoodbyeScreen::kLongPressSeconds + 0.2f);
    EXPECT_TRUE(plat::ParentalGate::isOpen());
    // The finger is still down here, so the bar goes because the gate opened and not because of a
    // release.
    EXPECT_FALSE(track->activeInHierarchy()) << "the gate has taken over";
    eng::Input::injectTouch(0, TouchPhase::Ended, at);
    h.step();
    // The wrong answer closes the gate but leaves the goodbye screen up, so the screen is hidden
    // by hand before the test ends.
    answerGate(h, false);
    GoodbyeScreen::Current()->Hide();
    h.step();
}
