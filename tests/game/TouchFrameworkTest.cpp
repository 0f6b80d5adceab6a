// The touch framework and interactive objects, driven with injected touches and mouse input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "game/touch/KVBaseFramework.h"
#include "game/touch/KVBaseInteractive.h"
#include "tests/support/HeadlessEngine.h"

using namespace Kestrova::Util;
using eng::SceneObject;
using eng::TouchPhase;
using eng::Vec2;

namespace {

// Sends injected touches and mouse events through the running engine and checks which calls reach
// the touched pieces. A test queues input, h.step() runs a frame, and the framework passes the
// touch to a Recorder, which logs each of its three touch handlers by name and in order. The
// fixture sets up one camera and one framework before each test, and piece() adds targets. The ban
// flag isTouchBen is static on the framework, so a test that sets it has to clear it again before
// it ends.
class Recorder : public KVBaseInteractive {
    ENG_COMPONENT(Recorder)
public:
    std::vector<std::string> calls;
    int taps = 0;
    // canInteractive is read before the base handler runs, so the count reflects the lock as it
    // stood when the touch arrived. A tap during the lock is still logged in calls but adds
    // nothing to taps.
    void TouchBegenEvent() override {
        if (canInteractive) ++taps;
        KVBaseInteractive::TouchBegenEvent();
        calls.push_back("begin");
    }
    // The base handler still runs, so logging adds to the inherited drag behaviour instead of
    // replacing it.
    void TouchMovedEvent() override {
        KVBaseInteractive::TouchMovedEvent();
        calls.push_back("moved");
    }
    // Logs without calling the base handler, so for a Recorder nothing inherited happens at the
    // end of a touch.
    void TouchEndedEvent() override { calls.push_back("ended"); }
};
ENG_REGISTER_COMPONENT(Recorder);

// The engine is a member, so it exists before SetUp creates objects in its world. The scene object
// holds the framework; fw is only a plain pointer to it and is of no use once that object is
// destroyed.
struct TouchTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    KVBaseFramework* fw = nullptr;
    void SetUp() override {
        SceneObject* cam = SceneObject::create("Main Camera");
        cam->setTag("MainCamera");
        // The size is half the visible height: 10 units over 720 pixels give the scale that px()
        // has built in. Changing either one alone makes touches miss the pieces.
        cam->addComponent<eng::Camera>()->orthographicSize = 5;  // 72 px per unit
        fw = SceneObject::create("Framework")->addComponent<KVBaseFramework>();
    }
    // The one-unit box reaches half a unit to each side of (x, y). Pieces at x = 0 and x = 3
    // therefore never overlap, and a touch 0.1 off the centre still hits.
    Recorder* piece(const std::string& name, float x, float y) {
        SceneObject* o = SceneObject::create(name);
        o->setPosition({x, y, 0});
        o->addComponent<eng::BoxCollider2D>()->size = {1, 1};
        return o->addComponent<Recorder>();
    }
    // Screen pixels of a world point (bottom-left origin).
    static Vec2 px(float x, float y) { return {640 + x * 72, 360 + y * 72}; }
};

}  // namespace

TEST_F(TouchTest, FirstTouchDrivesBeginMovedEndAndThePieceFollows) {
    Recorder* a = piece("A", 0, 0);
    h.step();
    // The finger lands 0.1 unit beside the pivot on purpose. If the piece kept that offset while
    // dragged, it would end at x = 1.9 instead of the 2 expected below.
    eng::Input::injectTouch(1, TouchPhase::Began, px(0.1f, 0));
    h.step();
    eng::Input::injectTouch(1, TouchPhase::Moved, px(2, 1));
    h.step();
    EXPECT_NEAR(a->object()->position().x, 2, 1e-3) << "pivot jumps to the finger";
    EXPECT_NEAR(a->object()->position().y, 1, 1e-3);
    h.step();  // stationary counts as a drag
    eng::Input::injectTouch(1, TouchPhase::Ended, px(2, 1));
    h.step();
    std::vector<std::string> want = {"begin", "moved", "moved", "ended"};
    EXPECT_EQ(a->calls, want);
    EXPECT_TRUE(fw->touchObjs.empty());
}

TEST_F(TouchTest, OnlyTheFirstTouchIsHandledAndAHeldObjectCannotBeTaken) {
    Recorder* a = piece("A", 0, 0);
    Recorder* b = piece("B", 3, 0);
    h.step();
    // Both fingers go down in the same frame, so only the order of these two calls makes finger 1
    // the first touch.
    eng::Input::injectTouch(1, TouchPhase::Began, px(0, 0));
    eng::Input::injectTouch(2, TouchPhase::Began, px(3, 0));
    h.step();
    EXPECT_EQ(a->calls.size(), 1u);
    EXPECT_TRUE(b->calls.empty()) << "the second finger is ignored";
    // The first finger lifts; the second becomes first, but its slot is empty: nothing moves.
    eng::Input::injectTouch(1, TouchPhase::Ended, px(0, 0));
    // The first step handles the release of finger 1; in the second, finger 2 is the one touch
    // left. It never got a begin call, so it has no piece to drag even though it rests on B.
    h.step();
    h.step();
    eng::Input::injectTouch(2, TouchPhase::Moved, px(4, 0));
    h.step();
    EXPECT_TRUE(b->calls.empty());
    EXPECT_NEAR(b->object()->position().x, 3, 1e-3);
}

TEST_F(TouchTest, SecondContactOnAHeldObjectHoldsNothing) {
    Recorder* a = piece("A", 0, 0);
    h.step();
    eng::Input::injectTouch(1, TouchPhase::Began, px(0, 0));
    h.step();
    // The framework still lists A as held (as a second touch of the same scene would find it).
    EXPECT_EQ(fw->touchObjs.size(), 1u);
    eng::Touch t;
    t.fingerId = 5;
    t.position = px(0, 0);
    t.phase = TouchPhase::Began;
    // Called directly, because an injected second finger would be passed over for not being first
    // and would never get as far as the check for held objects.
    fw->OnTouchBegin(t);
    // With a null slot, later drags and releases of finger 5 have no target.
    EXPECT_EQ(fw->hits[5], nullptr);
    EXPECT_EQ(a->calls.size(), 1u);
}

TEST_F(TouchTest, BanLeavesHeldListAloneAndANoTouchFrameClearsIt) {
    Recorder* a = piece("A", 0, 0);
    h.step();
    eng::Input::injectTouch(1, TouchPhase::Began, px(0, 0));
    h.step();
    // From here the framework handles neither the move nor the release, so A stays listed as held
    // although the finger has left the screen.
    KVBaseFramework::isTouchBen = true;
    eng::Input::injectTouch(1, TouchPhase::Moved, px(1, 1));
    h.step();
    eng::Input::injectTouch(1, TouchPhase::Ended, px(1, 1));
    h.step();
    h.step();
    EXPECT_EQ(a->calls, std::vector<std::string>{"begin"});
    EXPECT_EQ(fw->touchObjs.size(), 1u) << "a ban leaves the held list as it was";
    KVBaseFramework::isTouchBen = false;
    // No touch is left by now, so this first frame after the ban takes the clearing path.
    h.step();
    EXPECT_TRUE(fw->touchObjs.empty()) << "the first frame without touches clears it";
    EXPECT_EQ(a->calls, std::vector<std::string>{"begin"}) << "without end calls";
}

TEST_F(TouchTest, CancelledTouchSendsNoEndAndHighFingerIdsStayOutOfTheTable) {
    Recorder* a = piece("A", 0, 0);
    h.step();
    eng::Input::injectTouch(1, TouchPhase::Began, px(0, 0));
    h.step();
    eng::Input::injectTouch(1, TouchPhase::Canceled, px(0, 0));
    h.step();
    EXPECT_EQ(a->calls, std::vector<std::string>{"begin"});
    // The ids lie on both sides of the table, with 20 the lowest of the high ones. Begin, drag and
    // end are each called, since each of them could use the id as an index.
    for (int id : {20, 25, 1000, -1}) {
        eng::Touch t;
        t.fingerId = id;
        t.position = px(0, 0);
        t.phase = TouchPhase::Began;
        // Clears what the framework holds before each id, so that a refusal comes from the id
        // itself and not from a piece that still counts as held.
        fw->TouchClear();
        fw->OnTouchBegin(t);
        t.phase = TouchPhase::Moved;
        fw->OnTouchDrag(t);
        fw->OnTouchEnd(t);
    }
    EXPECT_EQ(a->calls, std::vector<std::string>{"begin"});
}

TEST_F(TouchTest, MouseStandsInForAFingerWithoutATouchscreen) {
    Recorder* a = piece("A", 0, 0);
    h.step();
    eng::Input::injectMouse("down", px(0, 0));
    h.step();
    eng::Input::injectMouse("move", px(-2, 0));
    h.step();
    eng::Input::injectMouse("up", px(-2, 0));
    h.step();
    // There is exactly one "moved" because the release follows in the very next frame. An idle
    // frame in between would add another, as a resting finger counts as a drag.
    EXPECT_EQ(a->calls, (std::vector<std::string>{"begin", "moved", "ended"}));
    EXPECT_NEAR(a->object()->position().x, -2, 1e-3);
}

TEST_F(TouchTest, TapLockHoldsForTouchBenTimeAndAtLeastOneFrame) {
    Recorder* a = piece("A", 0, 0);
    a->touchBenTime = 0.5f;
    h.step();
    // One tap takes two frames, so two taps in a row are over well within the half second.
    auto tap = [&] {
        eng::Input::injectTouch(1, TouchPhase::Began, px(0, 0));
        h.step();
        eng::Input::injectTouch(1, TouchPhase::Ended, px(0, 0));
        h.step();
    };
    tap();
    tap();
    EXPECT_EQ(a->taps, 1) << "second tap within 0.5 s";
    // The frames of both taps and these 30 together carry the clock past the lock that the first
    // tap started.
    h.step(30);
    tap();
    EXPECT_EQ(a->taps, 2);
    a->touchBenTime = 0;
    // The third tap locked the piece again. These frames let that lock run out, so the false read
    // below can only come from InteractiveBen().
    h.step(40);
    a->InteractiveBen();
    EXPECT_FALSE(a->canInteractive);
    h.step();
    EXPECT_TRUE(a->canInteractive) << "a zero lock ends with the next frame";
}

TEST_F(TouchTest, PuzzleFunFrameworkWorksInScreenPixels) {
    // The fixture's framework has to go first, and the next step lets the removal take effect, or
    // two frameworks would answer the same touch. fw must not be used from here on.
    SceneObject::destroy(fw->object());
    h.step();
    SceneObject::create("Fun")->addComponent<KVPuzzleFunFramework>();
    SceneObject* o = SceneObject::create("Pixel piece");
    o->setPosition({200, 200, 0});
    o->addComponent<eng::BoxCollider2D>()->size = {100, 100};
    auto* r = o->addComponent<Recorder>();
    h.step();
    // Pixels are given without px(), since piece and touch share the same units here. The box
    // spans 150 to 250 on both axes, so (210, 190) is a hit.
    eng::Input::injectTouch(1, TouchPhase::Began, {210, 190});
    h.step();
    eng::Input::injectTouch(1, TouchPhase::Moved, {400, 300});
    h.step();
    EXPECT_EQ(r->calls.size(), 2u);
    EXPECT_NEAR(o->position().x, 400, 1e-3);
    EXPECT_NEAR(KVBaseFramework::curTouchPos.y, 300, 1e-3);
}

namespace {
// One injected event: 'm' the mouse's left button ("down", "move", "up"), 't' finger 1 (the same
// words as touch phases).
struct PointerEv {
    char device;
    const char* action;
    float x, y;  // world units
};
// One row of the table. The ban, if set, stays on through the empty frames after the events, and
// of the two pieces only A has its resting place checked.
struct PointerCase {
    const char* name;
    bool banned;
    std::vector<std::vector<PointerEv>> frames;  // the events of each frame, then a few empty ones
    std::vector<std::string> callsA, callsB;     // A sits at (0, 0), B at (3, 0)
    float endAx;                                 // where A rests
};
}  // namespace

// The mouse reaches the framework as one finger: one press, moves while held, one release, however
// short the click and in any order with a real finger; the first device down owns the gesture.
TEST_F(TouchTest, MouseAndFingerTable) {
    const std::vector<std::string> none, tap = {"begin", "ended"}, drag = {"begin", "moved", "ended"};
    // In the touch-then-mouse row the finger is held for three frames after its press. One brings
    // a real move and two bring only mouse events, but a resting finger counts as a drag, so A
    // logs "moved" three times. In the slow-frame click the move to (1, 1) is never delivered,
    // hence no "moved" and a resting place of 0.
    const std::vector<PointerCase> cases = {
        {"quick click: press and release in one frame",
         false,
         {{{'m', "down", 0, 0}, {'m', "up", 0, 0}}},
         tap,
         none,
         0},
        {"click during a slow frame: press, move and release in one frame",
         false,
         {{{'m', "down", 0, 0}, {'m', "move", 1, 1}, {'m', "up", 1, 1}}},
         tap,
         none,
         0},
        {"double click within one slow frame",
         false,
         {{{'m', "down", 0, 0}, {'m', "up", 0, 0}, {'m', "down", 0, 0}, {'m', "up", 0, 0}}},
         {"begin", "ended", "begin", "ended"},
         none,
         0},
        {"mouse under the ban",
         true,
         {{{'m', "down", 0, 0}}, {{'m', "move", -2, 0}}, {{'m', "up", -2, 0}}},
         none,
         none,
         0},
        {"touch then mouse: the finger owns the gesture",
         false,
         {{{'t', "began", 0, 0}},
          {{'m', "down", 3, 0}},
          {{'m', "move", 3, 2}, {'t', "moved", -1, 0}},
          {{'m', "up", 3, 2}},
          {{'t', "ended", -1, 0}},
          {{'m', "down", 3, 0}},
          {{'m', "up", 3, 0}}},
         {"begin", "moved", "moved", "moved", "ended"},
         tap,
         -1},
        {"mouse then touch: the mouse owns the gesture",
         false,
         {{{'m', "down", 0, 0}},
          {{'t', "began", 3, 0}},
          {{'t', "moved", 3, 2}, {'m', "move", -2, 0}},
          {{'t', "ended", 3, 2}},
          {{'m', "up", -2, 0}},
          {{'t', "began", 3, 0}},
          {{'t', "ended", 3, 0}}},
         {"begin", "moved", "moved", "moved", "ended"},
         tap,
         -2},
        {"finger and mouse pressed in the same frame: the first event wins",
         false,
         {{{'t', "began", 0, 0}, {'m', "down", 3, 0}}, {{'m', "up", 3, 0}, {'t', "ended", 0, 0}}},
         tap,
         none,
         0},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder* a = piece("A", 0, 0);
        Recorder* b = piece("B", 3, 0);
        h.step();
        KVBaseFramework::isTouchBen = c.banned;
        for (const auto& frame : c.frames) {
            for (const PointerEv& e : frame) {
                if (e.device == 'm') {
                    eng::Input::injectMouse(e.action, px(e.x, e.y));
                } else {
                    std::string a = e.action;
                    // Words other than "began" and "moved" count as a release, so a misspelt
                    // action in the table would silently end the touch.
                    TouchPhase p = a == "began"   ? TouchPhase::Began
                                   : a == "moved" ? TouchPhase::Moved
                                                  : TouchPhase::Ended;
                    eng::Input::injectTouch(1, p, px(e.x, e.y));
                }
            }
            h.step();
        }
        // The double click needs most of these: its first press was handled in the loop, then
        // release, press and release take three frames, and the fourth has no touch at all.
        h.step(4);  // a release is reported in the frame after its press, a second press after that
        KVBaseFramework::isTouchBen = false;
        EXPECT_EQ(a->calls, c.callsA);
        EXPECT_EQ(b->calls, c.callsB);
        EXPECT_NEAR(a->object()->position().x, c.endAx, 1e-3);
        EXPECT_TRUE(fw->touchObjs.empty()) << "nothing stays held";
        EXPECT_FALSE(eng::Input::pointer()) << "the gesture is over";
        SceneObject::destroy(a->object());
        SceneObject::destroy(b->object());
        // These frames also let the destroyed pieces go before the next case puts new ones in the
        // same places.
        h.step(40);  // past the tap locks
    }
}
