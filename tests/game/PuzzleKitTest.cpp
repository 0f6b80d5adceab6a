// The run-time pieces the puzzles share: the theme value guard, the capped wait
// for an ending animation, the ways home, and pieces and places with their drop
// judgement (by finger and by code), on a headless engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "game/games/common/Drop.h"
#include "game/games/common/FlyBack.h"
#include "game/games/common/Pieces.h"
#include "game/games/common/PuzzleEnding.h"
#include "game/games/common/ThemeGuard.h"
#include "game/touch/KVBaseFramework.h"
#include "game/touch/KVBaseInteractive.h"
#include "tests/support/HeadlessEngine.h"

namespace {

// The sink lambda captures this object's address, so a capture has to stay where it was built.
// `lines` stands before `id` so that the vector exists before the first message can arrive, and
// the destructor removes the sink before the vector goes.
struct LogCapture {
    std::vector<std::string> lines;
    int id = eng::Log::addSink([this](eng::LogLevel, const std::string& t) { lines.push_back(t); });
    ~LogCapture() { eng::Log::removeSink(id); }
    // Counts lines, not occurrences: a line that holds `part` twice adds one.
    int count(const std::string& part) const {
        int n = 0;
        for (auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
};

// Runs a kit routine on an object of its own and records when it ended.
struct Runner : eng::Component {
    ENG_COMPONENT(Runner)
public:
    bool done = false;
    // `done` is set only when the awaited wait returns, and nothing here clears it, so a test that
    // starts a second run has to reset it first.
    eng::Routine waitEnd(eng::Animator* a, float most) {
        co_await PuzzleEnding::WaitForEnd(a, most);
        done = true;
    }
    eng::Routine fly(eng::Vec3 to, float scale) {
        co_await FlyBack::Run(object(), to, scale, 0.25f);
        done = true;
    }
};
ENG_REGISTER_COMPONENT(Runner);

// A place numbered `id`; it takes one piece.
class Spot : public eng::Component, public kit::Place {
    ENG_COMPONENT(Spot)
public:
    int id = 0;
    bool filled = false;
    eng::SceneObject* PlaceObject() const override { return object(); }
    // Open until a right drop, or a test, sets `filled`.
    bool PlaceOpen() const override { return !filled; }
};
ENG_REGISTER_COMPONENT(Spot);

// The game around the tokens: it counts what they report.
class Referee : public eng::Component, public kit::Game {
    ENG_COMPONENT(Referee)
public:
    int picks = 0, rights = 0, wrongs = 0, taps = 0;
    void PiecePicked(kit::Piece&) override { ++picks; }
    void PieceDropped(kit::Piece&, kit::Verdict v) override {
        // The nested choice yields one of the three counters itself, and the increment applies to
        // that one. A verdict that is neither Right nor Wrong lands in `taps`.
        ++(v == kit::Verdict::Right ? rights : v == kit::Verdict::Wrong ? wrongs : taps);
    }
};
ENG_REGISTER_COMPONENT(Referee);

// A piece that belongs on the spot with its id, judged at release by the kit's drop, and that
// jumps home when wrong: the smallest puzzle piece.
class Token : public Kestrova::Util::KVBaseInteractive, public kit::Piece {
    ENG_COMPONENT(Token)
public:
    int id = 0;
    eng::Vec3 rest{};
    bool placed = false;
    kit::DropJudge judge{kit::DropRule::OverlapsAtRelease};

    Kestrova::Util::KVBaseInteractive* Interactive() override { return this; }
    // A placed token can't be picked again, which is also what takes it out of kit::Pickable().
    bool CanPick() const override { return !placed && object()->activeInHierarchy(); }
    // Compares ids only and ignores whether the spot is filled; kit::IsRight is what turns a
    // filled spot down. The cast gives null for a place of another kind, which then never matches.
    bool BelongsTo(const kit::Place& p) const override {
        auto* s = dynamic_cast<const Spot*>(&p);
        return s && s->id == id;
    }
    eng::Vec3 RestPoint() const override { return rest; }
    bool IsPlaced() const override { return placed; }

    void TouchBegenEvent() override {
        judge.Begin();
        if (kit::Game* g = kit::CurrentGame()) g->PiecePicked(*this);
    }
    void TouchEndedEvent() override {
        // The judge answers first whether the token was over its spot, and the kit then turns that
        // into a verdict. This has to happen inside the end event, because kit::ReleaseIsTap()
        // holds only while that call runs.
        const bool over = judge.Release();
        const kit::Verdict v = kit::ReleaseVerdict(over);
        if (v == kit::Verdict::Right) {
            placed = true;
            // The spot is looked up before it is filled: once `filled` is set, kit::RightPlace no
            // longer returns it.
            if (auto* s = dynamic_cast<Spot*>(kit::RightPlace(*this))) s->filled = true;
        } else {
            // A tap comes through here as well as a wrong drop, so a tapped token is also put back
            // on its rest point.
            kit::JumpHome(object(), {.position = rest});
        }
        // Reported last, so the game sees `placed`, `filled` and the position already settled.
        if (kit::Game* g = kit::CurrentGame()) g->PieceDropped(*this, v);
    }
    void onTriggerEnter2D(eng::Collider2D* other) override {
        // The other collider may belong to an object without a place, such as another token; `p`
        // is then null and the contact counts as a wrong one.
        kit::Place* p = kit::PlaceOn(other->object());
        judge.Contact(p && kit::IsRight(*this, *p));
    }
    // Whichever collider was left, the judge is told only that a contact ended.
    void onTriggerExit2D(eng::Collider2D*) override { judge.Leave(); }
};
ENG_REGISTER_COMPONENT(Token);

// Each test gets a fresh engine with a camera, the touch framework and one object that carries
// both Runner and Referee. The pointers refer to components on scene objects, so they are valid
// only while those objects live.
struct PiecesTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    Runner* runner = nullptr;
    Referee* game = nullptr;
    void SetUp() override {
        eng::SceneObject* cam = eng::SceneObject::create("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<eng::Camera>()->orthographicSize = 5;  // 72 px per unit
        eng::SceneObject::create("Framework")->addComponent<Kestrova::Util::KVBaseFramework>();
        runner = eng::SceneObject::create("Runner")->addComponent<Runner>();
        game = runner->object()->addComponent<Referee>();
    }
    // The box is a trigger, so a token moved onto it is reported through onTriggerEnter2D.
    Spot* spot(int id, float x) {
        eng::SceneObject* o = eng::SceneObject::create("Spot" + std::to_string(id));
        o->setPosition({x, 3, 0});
        auto* box = o->addComponent<eng::BoxCollider2D>();
        box->size = {1, 1};
        box->isTrigger = true;
        auto* s = o->addComponent<Spot>();
        s->id = id;
        return s;
    }
    // The token is created without a parent, so its local and world positions agree, and tests may
    // compare position() with `rest`.
    Token* token(int id, float x) {
        eng::SceneObject* o = eng::SceneObject::create("Token" + std::to_string(id));
        o->setPosition({x, -3, 0});
        o->addComponent<eng::BoxCollider2D>()->size = {1, 1};
        o->addComponent<eng::Rigidbody2D>();
        auto* t = o->addComponent<Token>();
        t->id = id;
        t->rest = o->localPosition();
        return t;
    }
    // Two places, 1 and 2, each with its token standing below it.
    Spot *s1 = nullptr, *s2 = nullptr;
    Token *t1 = nullptr, *t2 = nullptr;
    // The spots are four units apart and the boxes one unit wide, so a token standing on one spot
    // can't touch the other.
    void twoPairs() {
        s1 = spot(1, -2);
        s2 = spot(2, 2);
        t1 = token(1, -2);
        t2 = token(2, 2);
        h.step();
    }
    // Maps a world point to pixels about the centre (640, 360), for a camera at the origin. For
    // example {-2, 3} gives 640 - 144 = 496 and 360 + 216 = 576.
    static eng::Vec2 px(eng::Vec3 world) { return {640 + world.x * 72, 360 + world.y * 72}; }
    // Each phase gets a frame of its own, so a move's contacts are known before the release that
    // follows it.
    void finger(eng::TouchPhase phase, eng::Vec3 world) {
        eng::Input::injectTouch(0, phase, px(world));
        h.step();
    }
};

}  // namespace

TEST_F(PiecesTest, TheKitAnswersWhatCanBePickedWhereItMayGoAndWhetherADropIsRight) {
    twoPairs();
    EXPECT_EQ(kit::Pickable(), (std::vector<kit::Piece*>{t1, t2}));
    EXPECT_EQ(kit::PlacesFor(*t2), (std::vector<kit::Place*>{s2, s1})) << "its own place first";
    EXPECT_TRUE(kit::IsRight(*t1, *s1));
    EXPECT_FALSE(kit::IsRight(*t1, *s2));
    EXPECT_EQ(kit::PieceOn(t1->object()), t1);
    EXPECT_EQ(kit::PlaceOn(t1->object()), nullptr);
    EXPECT_EQ(kit::ComponentOf(*s1), s1);
    EXPECT_EQ(kit::CurrentGame(), game);

    s1->filled = true;
    EXPECT_FALSE(kit::IsRight(*t1, *s1)) << "a filled place takes no piece";
    // The list holds open places, right or wrong: spot 2 stays although token 1 doesn't belong
    // there.
    EXPECT_EQ(kit::PlacesFor(*t1), (std::vector<kit::Place*>{s2}));
    EXPECT_EQ(kit::RightPlace(*t1), nullptr);
    t1->placed = true;
    EXPECT_EQ(kit::Pickable(), (std::vector<kit::Piece*>{t2}));
}

// Code carries a piece as a finger would: a wrong place sends it home, its own place takes it, and
// only one piece is held by code at a time.
TEST_F(PiecesTest, APickAndDropByCodeIsJudgedLikeADrag) {
    twoPairs();

    runner->startRoutine(kit::PutOn(t1, s2));
    // Held before any frame has run: the routine picks the piece up within startRoutine.
    EXPECT_EQ(kit::Held(), t1);
    EXPECT_FALSE(kit::Pick(*t2)) << "one piece held by code at a time";
    h.step(10);
    EXPECT_EQ(kit::Held(), nullptr);
    EXPECT_EQ(game->picks, 1);
    EXPECT_EQ(game->wrongs, 1);
    EXPECT_FALSE(t1->placed);
    EXPECT_EQ(t1->object()->position(), t1->rest) << "home again";

    runner->startRoutine(kit::PutOn(t1, s1));
    h.step(10);
    EXPECT_TRUE(t1->placed);
    EXPECT_TRUE(s1->filled);
    // Token doesn't move itself on a right drop, so this is where the carrying left it, on spot 1
    // at {-2, 3}.
    EXPECT_NEAR(t1->object()->position().x, -2, 1e-3);
    EXPECT_NEAR(t1->object()->position().y, 3, 1e-3);
    EXPECT_EQ(game->rights, 1);
    EXPECT_EQ(game->taps, 0) << "a drop by code is never a tap";

    // Moved onto the place and released in the same frame, before a contact step: as a finger
    // cannot, and judged by the contacts known then.
    ASSERT_TRUE(kit::Pick(*t2));
    // No frame runs before the release, so onTriggerEnter2D hasn't told the judge of spot 2, and
    // the drop is wrong although the spot is the token's own.
    kit::MoveTo(*t2, s2->object()->position());
    kit::Release(*t2);
    EXPECT_EQ(game->wrongs, 2);
    kit::Release(*t2);
    EXPECT_EQ(game->wrongs, 2) << "a release of a piece not held does nothing";
}

TEST_F(PiecesTest, AFingerTapIsNoDropButADragThatEndsElsewhereIs) {
    spot(1, -2);
    Token* t = token(1, 2);
    h.step();
    const eng::Vec3 at = t->object()->position();
    finger(eng::TouchPhase::Began, at);
    finger(eng::TouchPhase::Ended, at);
    EXPECT_EQ(game->taps, 1);
    EXPECT_EQ(game->wrongs, 0);
    EXPECT_FALSE(kit::ReleaseIsTap()) << "only while the end call runs";

    finger(eng::TouchPhase::Began, at);
    // The origin is clear of the spot, whose box spans x -2.5 to -1.5 and y 2.5 to 3.5, so the
    // drag ends over nothing.
    finger(eng::TouchPhase::Moved, {0, 0, 0});
    finger(eng::TouchPhase::Ended, {0, 0, 0});
    EXPECT_EQ(game->taps, 1);
    EXPECT_EQ(game->wrongs, 1);
    EXPECT_EQ(t->object()->position(), t->rest);

    finger(eng::TouchPhase::Began, at);
    finger(eng::TouchPhase::Moved, {-2, 3, 0});
    finger(eng::TouchPhase::Ended, {-2, 3, 0});
    EXPECT_TRUE(t->placed);
}

// The three rules differ in what counts as over the place: left again, touched on the way, or
// reached only in the release frame's own contact step.
TEST(DropJudgeTest, EachRuleCountsTheContactsItsGameAsksFor) {
    // The flags are the expected answers: the first for a contact made and left while held, the
    // second for one made only after the release.
    struct Row {
        kit::DropRule rule;
        bool enteredThenLeft, enteredAfterRelease;
    };
    for (const Row& r :
         {Row{kit::DropRule::OverlapsAtRelease, false, false}, Row{kit::DropRule::TouchedWhileHeld, true, false},
          Row{kit::DropRule::OverlapsAfterRelease, false, true}}) {
        SCOPED_TRACE(static_cast<int>(r.rule));
        kit::DropJudge j(r.rule);
        j.Begin();
        j.Contact(false);
        EXPECT_FALSE(j.Over()) << "another place never counts";
        j.Contact(true);
        j.Leave();
        EXPECT_EQ(j.Release(), r.enteredThenLeft);
        // Without this second Begin, TouchedWhileHeld would still remember the earlier touch.
        j.Begin();
        EXPECT_FALSE(j.Over()) << "a pick forgets the last drop";
        j.Release();
        j.Contact(true);
        EXPECT_EQ(j.Over(), r.enteredAfterRelease);
    }
}

TEST(GoHomeTest, JumpFlyAndGlideEndWhereTheirGamesSay) {
    testsupport::HeadlessEngine h;
    auto* parent = eng::World::current()->createObject("List");
    auto* o = eng::World::current()->createObject("Piece");
    auto* r = o->addComponent<Runner>();
    const kit::RestPose rest{.position = {10, 20, 0},
                             .scale = 0.5f,
                             .rotation = 15,
                             .keepRotation = false,
                             .parent = parent,
                             .siblingIndex = 0};
    // The piece starts without a parent; the jump sets parent, position, scale and rotation at
    // once, with no frame in between.
    kit::JumpHome(o, rest);
    EXPECT_EQ(o->parent(), parent);
    EXPECT_EQ(o->localPosition(), (eng::Vec3{10, 20, 0}));
    EXPECT_EQ(o->localScale().x, 0.5f);
    EXPECT_EQ(o->localRotation(), 15);

    o->setLocalPosition({130, 20, 0});
    r->startRoutine(kit::GoHome(o, rest, kit::HomeMotion::Fly, 0.25f));
    h.step(30);
    EXPECT_EQ(o->localPosition(), (eng::Vec3{10, 20, 0})) << "a flight ends exactly on its target";

    o->setLocalPosition({130, 20, 0});
    // The way is 120 units in 60 frames, or 2 a frame, so 30 frames lead from 130 to 70. The later
    // 40 frames pass the end of the glide, and the tolerance of 2.5 allows for one last step.
    r->startRoutine(kit::GoHome(o, rest, kit::HomeMotion::Glide, 1.0f));
    h.step(30);
    EXPECT_NEAR(o->localPosition().x, 70, 3) << "constant speed: half way after half the time";
    h.step(40);
    EXPECT_NEAR(o->localPosition().x, 10, 2.5f) << "within a frame's step; a glide is not snapped";
}

TEST(ThemeGuardTest, UnusableValuesPlayTheFirstThemeAndAreLoggedOncePerValue) {
    // The record of logged values outlives a single test, so it is cleared first; a value logged
    // earlier would otherwise be missing from the counts.
    ThemeGuard::ResetLogged();
    LogCapture log;
    struct Row {
        std::string value;
        int theme;
    };
    for (const Row& r : std::vector<Row>{{"1", 1},
                                         {"2", 2},
                                         {"3", 3},
                                         {"", 1},
                                         {"-1", 1},
                                         {"0", 1},
                                         {"4", 1},
                                         {"2x", 1},
                                         {" 2", 1},
                                         {"99999999999", 1}}) {
        EXPECT_EQ(ThemeGuard::Theme("road", r.value, 3), r.theme) << '"' << r.value << '"';
    }
    // Three of the ten rows are usable. The other seven are empty, out of range, not purely digits
    // or too large for a 32-bit int, and each is logged once.
    EXPECT_EQ(log.count("road: theme value"), 7);
    EXPECT_EQ(ThemeGuard::Theme("road", "", 3), 1);
    EXPECT_EQ(ThemeGuard::Theme("road", "-1", 3), 1);
    EXPECT_EQ(log.count("road: theme value"), 7) << "a value is logged once";
    // Index counts from 0, so with 14 themes 13 is the last valid value, and 14 and -1 fall back
    // to 0.
    EXPECT_EQ(ThemeGuard::Index("jigsaw", 13, 14), 13);
    EXPECT_EQ(ThemeGuard::Index("jigsaw", 14, 14), 0);
    EXPECT_EQ(ThemeGuard::Index("jigsaw", -1, 14), 0);
    EXPECT_EQ(log.count("jigsaw: theme value"), 2);
    EXPECT_EQ(ThemeGuard::Index("object", "9", 10), 9);
    EXPECT_EQ(ThemeGuard::Index("object", "0", 10), 0);
    EXPECT_EQ(ThemeGuard::Index("object", "10", 10), 0);
    EXPECT_EQ(ThemeGuard::Index("object", "", 10), 0);
    EXPECT_EQ(ThemeGuard::Index("object", "", 10), 0);
    // "0" is a valid index and isn't logged; "10" and the first empty value are, and the repeated
    // empty value adds nothing.
    EXPECT_EQ(log.count("object: theme value"), 2);
    EXPECT_EQ(ThemeGuard::Next(1, 3), 2);
    EXPECT_EQ(ThemeGuard::Next(3, 3), 1);
}

TEST(PuzzleEndingTest, WaitForEndGivesUpAfterItsCapAndReturnsAtOnceWithoutAnAnimator) {
    testsupport::HeadlessEngine h;
    LogCapture log;
    auto* o = eng::World::current()->createObject("Character");
    auto* anim = o->addComponent<eng::Animator>();  // no controller: its state never ends
    auto* r = o->addComponent<Runner>();
    // The cap of 0.5 s is 30 frames, so the wait still runs after 20 and has given up by 40.
    r->startRoutine(r->waitEnd(anim, 0.5f));
    h.step(20);  // 20 frames of 1/60 s
    EXPECT_FALSE(r->done);
    h.step(20);
    EXPECT_TRUE(r->done);
    EXPECT_EQ(log.count("did not end within"), 1);

    r->done = false;
    r->startRoutine(r->waitEnd(nullptr, 0.5f));
    // No frame is stepped here, so the routine must have run to its end inside startRoutine.
    EXPECT_TRUE(r->done);
}

TEST(FlyBackTest, EndsExactlyOnTheTargetAndStopsWhenAskedTo) {
    testsupport::HeadlessEngine h;
    auto* o = eng::World::current()->createObject("Piece");
    auto* r = o->addComponent<Runner>();
    o->setLocalPosition({100, 50, 0});
    auto handle = r->startRoutine(r->fly({10, 20, 0}, 40));
    h.step(5);
    eng::Vec3 mid = o->localPosition();
    EXPECT_LT(mid.x, 100);
    EXPECT_GT(mid.x, 10);
    r->stopRoutine(handle);
    h.step(30);
    // Exact equality works because nothing writes the position once the routine is stopped.
    EXPECT_EQ(o->localPosition().x, mid.x) << "a stopped flight leaves the piece where it is";

    // This flight starts from the point where the first one was stopped, not from {100, 50}, and
    // must still end exactly on the target.
    r->startRoutine(r->fly({10, 20, 0}, 40));
    h.step(30);
    EXPECT_TRUE(r->done);
    EXPECT_EQ(o->localPosition().x, 10);
    EXPECT_EQ(o->localPosition().y, 20);
    EXPECT_EQ(o->localScale().x, 40);
}
