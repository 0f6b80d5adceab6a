// The object puzzle of "ObjectPuzzleScene", played through injected touches on the real scene and
// the built boards: the intro, picking up and dropping parts, the inner area of a place, the hint,
// the ending with the object's sound, the next object and the home button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "game/base/GameData.h"
#include "game/games/common/Pieces.h"
#include "game/games/objectpuzzle/ObjectPuzzle.h"
#include "game/games/objectpuzzle/ObjectPuzzleManager.h"
#include "game/games/objectpuzzle/TargetPuzzle.h"
#include "game/services/KVLanguageManager.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Play.h"

using eng::SceneObject;
using eng::TouchPhase;
using eng::Vec2;
using eng::Vec3;

namespace {

// At the 60 frames a second used throughout, 150 frames are 2.5 s.
constexpr int kIntroFrames = 150;  // 1 s wait plus the approach, with room

// GoogleTest builds a new fixture for each test, so the engine is fresh each time. A test may
// still call open more than once, and each call fetches m and mark anew. Pieces are moved only by
// injected touches, except where a test uses the kit.
struct ObjectPuzzleTest : ::testing::Test, testsupport::Play<ObjectPuzzleTest> {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    ObjectPuzzleManager* m = nullptr;
    uint64_t mark = 0;

    // The game data and the language are static and outlive a single test, so both are put back
    // before each one.
    void SetUp() override {
        GameData::reset();
        Kestrova::Util::KVLanguageManager::resetForTests();
        Kestrova::Util::KVLanguageManager::ContentsLanguage(plat::SystemLanguage::English);
    }
    // Loads the scene for one object number, which has to be in GameData before the load. With
    // waitIntro false it returns after two frames, while the intro still runs. The ASSERT macros
    // return from the function they stand in, which is why this one is void.
    void open(const std::string& value, bool waitIntro = true) {
        GameData::ObjectPuzzleIdx = value;
        // Taken before the load, so whatever the loading scene traces comes after the mark.
        mark = eng::Trace::lastMark();
        ASSERT_TRUE(eng::SceneManager::loadNow("ObjectPuzzleScene"));
        h.step(2);
        m = ObjectPuzzleManager::Instance;
        ASSERT_NE(m, nullptr);
        ASSERT_GE(m->objectPuzzleList.size(), 4u);
        if (waitIntro) h.step(kIntroFrames);
    }
    using Play::screenOf;
    // Puts a flat world point on the z = 0 plane. The using line above keeps the inherited
    // overload visible, which this one would otherwise hide.
    static Vec2 screenOf(Vec2 world) { return screenOf(Vec3{world.x, world.y, 0}); }
    // Looks the place up by the piece's own puzzleIdx and not by its position in pieces(), because
    // that list gets shorter as pieces are placed. The index is not range-checked.
    TargetPuzzle* placeOf(const ObjectPuzzle* p) { return m->targetPuzzleList[static_cast<size_t>(p->puzzleIdx)]; }
    // The world point of a place's local point, counted from its rectangle's centre.
    Vec2 onPlace(TargetPuzzle* t, Vec2 fromCentre) {
        // The rectangle's x and y are its corner as seen from the pivot, so half the size is added
        // to reach the centre wherever the pivot lies. With x = -50 and w = 100 the centre is 0;
        // with x = 0 it is 50.
        eng::Rect r = t->object()->rectLocal();
        return t->object()->localToWorld().apply(Vec2{r.x + r.w / 2 + fromCentre.x, r.y + r.h / 2 + fromCentre.y});
    }
    // Picks the piece up, carries it to `world` (holding it `hold` frames there) and lets go.
    void drop(ObjectPuzzle* p, Vec2 world, int hold = 10) {
        // The touch begins at the piece's current position, so its intro must be over and its
        // collider on. The default hold of 10 frames also lets the piece grow to full size before
        // the release.
        touch(TouchPhase::Began, screenOf(p->object()->position()));
        touch(TouchPhase::Moved, screenOf(world), hold);
        touch(TouchPhase::Ended, screenOf(world));
    }
    // A piece set down correctly leaves the manager's list and is gone, so p must not be used
    // after this call.
    void place(ObjectPuzzle* p) { drop(p, onPlace(placeOf(p), {0, 0})); }
    float alpha(SceneObject* o) { return o->getComponent<eng::Image>()->color.a; }
    int sounds(const std::string& part) const { return soundsContaining(part); }
    // Returns a copy, so a loop can place every piece while the manager's own list shrinks under
    // it.
    std::vector<ObjectPuzzle*> pieces() { return m->objectPuzzleList; }
};

}  // namespace

// Opens the ten objects one after the other without waiting for the intro, because only then do
// the pieces still lie on their places, invisible and with their colliders off.
TEST_F(ObjectPuzzleTest, EveryObjectOpensWithItsPiecesOnTheirPlacesAndItsMusic) {
    // Objects 0 to 4 take the first name and 5 to 9 the second. The music is checked just at 0 and
    // 5, the first object of each group.
    const char* music[] = {"bgm_animal", "bgm_vehicle"};
    for (int n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        open(std::to_string(n), false);
        EXPECT_EQ(m->m_gameIndex, n);
        EXPECT_GE(m->correctCnt, 4);
        EXPECT_LE(m->correctCnt, 8);
        EXPECT_EQ(m->targetPuzzleList.size(), static_cast<size_t>(m->correctCnt));
        // The last event is the one that belongs to the object just opened.
        EXPECT_EQ(analytics("game_play").back()["resType"], m->m_lstTypeNames[static_cast<size_t>(n)]);
        if (n == 0 || n == 5) {
            EXPECT_EQ(sounds(music[n < 5 ? 0 : 1]), 1);
        }
        ASSERT_NE(m->fx_clip, nullptr);
        for (ObjectPuzzle* p : pieces()) {
            EXPECT_EQ(alpha(p->object()), 0.0f) << "invisible during the intro";
            EXPECT_FALSE(p->boxCol->enabled());
            EXPECT_LT(Vec2::distance(p->object()->localPosition().xy(), p->targetObj->localPosition().xy()), 0.01f);
        }
        for (TargetPuzzle* t : m->targetPuzzleList) EXPECT_EQ(alpha(t->object()), 0.0f);
    }
}

TEST_F(ObjectPuzzleTest, TheLogoIsKoreanForKoreanContentsAndEnglishOtherwise) {
    struct Case {
        plat::SystemLanguage language;
        bool korean;
    };
    // Japanese stands for the languages that are neither Korean nor English: it gets the English
    // board too.
    for (Case c : {Case{plat::SystemLanguage::Korean, true}, Case{plat::SystemLanguage::English, false},
                   Case{plat::SystemLanguage::Japanese, false}}) {
        // Set before the load in each turn, since open leaves the language alone.
        Kestrova::Util::KVLanguageManager::ContentsLanguage(c.language);
        open("6", false);
        ASSERT_NE(m->logo, nullptr);
        auto sprite = m->logo->getComponent<eng::Image>()->sprite;
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite, c.korean ? m->board_Ko : m->board_En);
    }
}

TEST_F(ObjectPuzzleTest, UnusableObjectNumbersPlayTheFirstObject) {
    // Empty, not a number, past the last index 9, negative, and a digit followed by a letter: "3a"
    // is refused as a whole and not read as 3.
    for (const char* v : {"", "x", "12", "-1", "3a"}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(ObjectPuzzleManager::ObjectNumber(v), 0);
    }
    EXPECT_EQ(ObjectPuzzleManager::ObjectNumber("9"), 9);
    // The empty string is also what the home button leaves behind, so a scene opened with it has
    // to start at the first object.
    open("", false);
    EXPECT_EQ(m->m_gameIndex, 0);
    EXPECT_EQ(analytics("game_play").back()["resType"], "lion");
}

TEST_F(ObjectPuzzleTest, NoDragDuringTheIntroThenPiecesWaitScatteredAtSevenTenths) {
    open("3", false);
    ObjectPuzzle* p = pieces()[0];
    // With the two frames of open this is about half a second, still inside the intro's first
    // second of waiting.
    h.step(30);
    Vec3 before = p->object()->position();
    touch(TouchPhase::Began, screenOf(before));
    touch(TouchPhase::Moved, screenOf(before + Vec3{1, 1, 0}), 3);
    touch(TouchPhase::Ended, screenOf(before + Vec3{1, 1, 0}));
    EXPECT_FALSE(p->isTouched);
    h.step(kIntroFrames);
    // oldPos, oldRotate and the scale of 0.7 are the resting state. A wrong drop must bring the
    // piece back to the same three values.
    for (ObjectPuzzle* q : pieces()) {
        EXPECT_FALSE(q->InIntro());
        EXPECT_EQ(q->object()->localPosition().xy(), q->oldPos.xy());
        EXPECT_FLOAT_EQ(q->object()->localScale().x, 0.7f);
        EXPECT_FLOAT_EQ(q->object()->localRotation(), q->oldRotate);
        EXPECT_EQ(alpha(q->object()), 1.0f);
        EXPECT_TRUE(q->boxCol->enabled());
    }
}

TEST_F(ObjectPuzzleTest, AHeldPieceGrowsUprightAndOnlyItsOwnPlaceListens) {
    open("3");
    ObjectPuzzle* p = pieces()[2];
    touch(TouchPhase::Began, screenOf(p->object()->position()), 10);
    EXPECT_TRUE(p->isTouched);
    EXPECT_FLOAT_EQ(p->object()->localScale().x, 1.0f);
    EXPECT_NEAR(p->object()->localRotation(), 1.0f, 1e-4f);
    EXPECT_EQ(sounds("pickup"), 1);
    // While a piece is held, the collider of its own place is the only one switched on. A release
    // over another place therefore finds nothing to accept it.
    for (TargetPuzzle* t : m->targetPuzzleList) EXPECT_EQ(t->boxCol->enabled(), t == placeOf(p)) << t->targetIdx;

    // Dropped on another piece's place: wrong, back to its scattered spot, all places deaf.
    TargetPuzzle* other = m->targetPuzzleList[0];
    touch(TouchPhase::Moved, screenOf(onPlace(other, {0, 0})), 5);
    touch(TouchPhase::Ended, screenOf(onPlace(other, {0, 0})), 3);
    EXPECT_FALSE(p->isCorrect);
    EXPECT_FALSE(other->GetIsCorrect());
    EXPECT_EQ(sounds("wrong"), 1);
    EXPECT_EQ(p->object()->localPosition().xy(), p->oldPos.xy());
    EXPECT_FLOAT_EQ(p->object()->localScale().x, 0.7f);
    EXPECT_FLOAT_EQ(p->object()->localRotation(), p->oldRotate);
    for (TargetPuzzle* t : m->targetPuzzleList) EXPECT_FALSE(t->boxCol->enabled());
}

// Measures the inner area with the piece's left edge, by dropping the piece to the right of the
// place's centre.
TEST_F(ObjectPuzzleTest, OnlyTheInnerEightyPercentOfItsPlaceTakesAPiece) {
    open("5");
    ObjectPuzzle* p = pieces()[1];
    TargetPuzzle* t = placeOf(p);
    // Half the piece's width plus a share of the place's puts the piece's left edge at that share
    // from the centre. The inner area ends at 0.4. For a place 200 wide and a piece 100 wide, the
    // first drop is at 50 + 90 = 140 with the edge at 90, outside 80; the second is at 120 with
    // the edge at 70, inside.
    Vec2 piece = p->object()->rectSize(), place = t->object()->rectSize();
    // The piece's edge reaches into the place's outer tenth only.
    drop(p, onPlace(t, {piece.x / 2 + place.x * 0.45f, 0}));
    h.step(2);
    EXPECT_FALSE(p->isCorrect);
    EXPECT_EQ(sounds("wrong"), 1);
    EXPECT_EQ(alpha(t->object()), 0.0f);
    // Just inside the inner area.
    drop(p, onPlace(t, {piece.x / 2 + place.x * 0.35f, 0}));
    h.step(2);
    EXPECT_EQ(sounds("right"), 1);
    EXPECT_TRUE(t->GetIsCorrect());
    EXPECT_EQ(alpha(t->object()), 1.0f);
    EXPECT_EQ(m->curCorrectCnt, 1);
    EXPECT_EQ(m->objectPuzzleList.size(), static_cast<size_t>(m->correctCnt - 1)) << "the piece is gone";
    // The effect of a vehicle plays on the place and goes after 2 s.
    ASSERT_EQ(t->object()->childCount(), 1);
    EXPECT_EQ(t->object()->child(0)->name(), "Stars");
    // 125 frames are about 2.08 s, just past the effect's 2 s.
    h.step(125);
    EXPECT_EQ(t->object()->childCount(), 0);
}

TEST_F(ObjectPuzzleTest, AWrongDropDuringTheGrowthLeavesThePieceAtScatterSize) {
    open("0");
    ObjectPuzzle* p = pieces()[0];
    Vec3 at = p->object()->position();
    touch(TouchPhase::Began, screenOf(at));
    touch(TouchPhase::Ended, screenOf(at));
    EXPECT_LT(p->object()->localScale().x, 1.0f) << "still growing when let go";
    // Growth is complete after 10 frames at most, so 20 frames would show a growth that kept
    // running after the release and overwrote the 0.7.
    h.step(20);
    EXPECT_FLOAT_EQ(p->object()->localScale().x, 0.7f);
    EXPECT_EQ(p->object()->localPosition().xy(), p->oldPos.xy());
}

// A tap is no drop: no "wrong", the piece back on its spot and its place deaf again. Code carrying
// the piece onto its place (the kit) places it as a finger does.
TEST_F(ObjectPuzzleTest, ATapIsNoDropAndTheKitPutsAPieceOnItsPlace) {
    open("2");
    ObjectPuzzle* p = pieces()[1];
    const Vec3 at = p->object()->position();
    touch(TouchPhase::Began, screenOf(at));
    touch(TouchPhase::Ended, screenOf(at), 3);
    EXPECT_EQ(sounds("wrong"), 0);
    EXPECT_EQ(p->object()->localPosition().xy(), p->oldPos.xy());
    for (TargetPuzzle* t : m->targetPuzzleList) EXPECT_FALSE(t->boxCol->enabled());

    const size_t before = kit::Pickable().size();
    // Fetched while the piece still exists, because the checks after the placing need the place
    // and can no longer ask p.
    TargetPuzzle* target = placeOf(p);
    kit::Place* own = kit::RightPlace(*p);
    ASSERT_EQ(own, target);
    // The routine runs on the manager, which stays, and not on the piece, which goes while it is
    // being placed.
    m->startRoutine(kit::PutOn(p, target));  // the part goes once placed: p is not used after
    h.step(10);
    EXPECT_EQ(sounds("right"), 1);
    EXPECT_TRUE(target->GetIsCorrect());
    EXPECT_FALSE(own->PlaceOpen());
    EXPECT_EQ(kit::Pickable().size(), before - 1);
}

TEST_F(ObjectPuzzleTest, TheHintOutlinesOnlyEmptyPlacesAndSendsShowHint) {
    open("1");
    // One piece is placed first, so that the hint meets both a filled place and empty ones.
    place(pieces()[0]);
    h.step(2);
    ASSERT_EQ(m->curCorrectCnt, 1);
    m->HintBtn->setIsOn(true);
    h.step();
    EXPECT_EQ(sounds("mover"), 1);
    auto hints = analytics("show_hint");
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0]["gameType"], "ObjectPuzzle");
    EXPECT_EQ(hints[0]["resType"], "alligator");
    EXPECT_FALSE(m->glowObj->activeSelf());
    EXPECT_FALSE(m->logo->activeSelf());
    // A filled place keeps its full picture, and only the empty ones get the faint 0.2.
    for (TargetPuzzle* t : m->targetPuzzleList) EXPECT_FLOAT_EQ(alpha(t->object()), t->GetIsCorrect() ? 1.0f : 0.2f);
    m->HintBtn->setIsOn(false);
    h.step();
    EXPECT_TRUE(m->glowObj->activeSelf());
    EXPECT_TRUE(m->logo->activeSelf());
    for (TargetPuzzle* t : m->targetPuzzleList) EXPECT_FLOAT_EQ(alpha(t->object()), t->GetIsCorrect() ? 1.0f : 0.0f);
    // Still one event: switching the hint off sends none.
    EXPECT_EQ(analytics("show_hint").size(), 1u);
}

TEST_F(ObjectPuzzleTest, TheEndingWaitsTheObjectsSoundThenPraiseThenTheNextObject) {
    open("9");
    float fx = m->fx_clip->length();
    // The sound must be long enough for its wait to show: 0.2 s is 12 frames, more than the
    // margins of the checks below.
    ASSERT_GT(fx, 0.2f);
    for (ObjectPuzzle* p : pieces()) place(p);
    // The last release: placed in its frame; the ending starts there.
    EXPECT_EQ(m->curCorrectCnt, m->correctCnt);
    EXPECT_TRUE(m->IsEnding());
    // The ending appears 1.5 s after the last piece, frame 90. The checks at frames 87 and 93
    // close in on it from both sides.
    h.step(87);  // 1.45 s
    EXPECT_FALSE(m->endingObj->activeSelf());
    EXPECT_TRUE(m->board->activeSelf());
    h.step(6);  // 1.55 s
    EXPECT_TRUE(m->endingObj->activeSelf());
    EXPECT_FALSE(m->board->activeSelf());
    EXPECT_FALSE(m->logo->activeSelf());
    EXPECT_EQ(sounds("fx_fire truck"), 1);
    // Praise comes one second after the object's sound has ended. For a 2 s sound this gives 180
    // frames, so praise is due at frame 90 + 180 = 270. The steps below look at 93 + 176 = 269 and
    // then at 277.
    int untilPraise = static_cast<int>((fx + 1.0f) * 60.0f);
    h.step(untilPraise - 4);
    EXPECT_FALSE(m->praiseObj->activeSelf());
    h.step(8);
    EXPECT_TRUE(m->praiseObj->activeSelf());
    // The next object follows 3 s after the praise. These frames end about 2.87 s after it, and
    // the 20 below reach 3.2 s.
    h.step(165);
    EXPECT_EQ(GameData::ObjectPuzzleIdx, "9");
    h.step(20);
    EXPECT_EQ(GameData::ObjectPuzzleIdx, "0") << "fire truck is followed by lion";
    h.step(3);
    // The manager is asked for again, because m belongs to the scene that has just been replaced.
    ASSERT_NE(ObjectPuzzleManager::Instance, nullptr);
    EXPECT_EQ(ObjectPuzzleManager::Instance->m_gameIndex, 0);
}

TEST_F(ObjectPuzzleTest, AMissingObjectSoundMakesTheEndingWaitNothing) {
    open("2");
    // Cleared before the pieces are placed, so the ending finds no clip when it starts.
    m->fx_clip = nullptr;
    for (ObjectPuzzle* p : pieces()) place(p);
    h.step(93);  // 1.55 s: the ending shows
    EXPECT_TRUE(m->endingObj->activeSelf());
    // Without a sound only the one second remains, so praise is due at 2.5 s, frame 150. The
    // checks fall on frames 149 and 155.
    h.step(56);  // 2.48 s
    EXPECT_FALSE(m->praiseObj->activeSelf());
    h.step(6);  // 2.58 s
    EXPECT_TRUE(m->praiseObj->activeSelf());
}

TEST_F(ObjectPuzzleTest, HomeClearsTheObjectNumberAndGoesBackToTheObjectMenu) {
    open("4");
    m->DoHomeBtn();
    EXPECT_EQ(GameData::ObjectPuzzleIdx, "");
    EXPECT_EQ(sounds("mover"), 1);
    h.step(3);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "SubObjectPuzzleScene") << "at once, not behind the loading screen";
    // Another 2.5 s, to see that no later scene change follows the first.
    h.step(150);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "SubObjectPuzzleScene");
}
