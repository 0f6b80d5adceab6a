// 2D trigger contacts: frame timing of enter / stay / exit, shapes switched off while inside, the
// body rule and oriented shapes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

// Every contact event its object receives, as "frame object event other".
struct Journal {
    // In the order of arrival, which the tests compare as well as the content.
    std::vector<std::string> lines;
};

// Writes the trigger events of its own object into a journal it does not own. The journal must be
// set before the first contact step, since log uses the pointer unchecked.
class Recorder : public Component {
    ENG_COMPONENT(Recorder)
public:
    Journal* journal = nullptr;
    void log(const char* ev, Collider2D* other) {
        // For example "2 Area enter Piece": frame 2, received by Area, about Piece.
        journal->lines.push_back(std::to_string(Time::frameCount()) + " " + object()->name() + " " + ev + " " +
                                 other->object()->name());
    }
    void onTriggerEnter2D(Collider2D* o) override { log("enter", o); }
    void onTriggerStay2D(Collider2D* o) override { log("stay", o); }
    void onTriggerExit2D(Collider2D* o) override { log("exit", o); }
};

// Runs actions in the update (or late update) of given frames.
class Script : public Component {
    ENG_COMPONENT(Script)
public:
    // Keyed by frame number. Several actions may share a frame and then run in the order they were
    // added.
    std::multimap<uint64_t, std::function<void()>> inUpdate, inLateUpdate;
    void update() override { run(inUpdate); }
    void lateUpdate() override { run(inLateUpdate); }

private:
    // Looks up the current frame only, so an action planned for a frame that has already passed
    // never runs.
    void run(std::multimap<uint64_t, std::function<void()>>& plan) {
        auto [a, b] = plan.equal_range(Time::frameCount());
        for (auto it = a; it != b; ++it) it->second();
    }
};

using Lines = std::vector<std::string>;

// An area (a trigger, no body) and a piece (a solid box on a kinematic body) 5 units apart.
struct AreaAndPiece {
    // Both recorders point at this member, so a copy of the struct would still log into the
    // original's journal.
    Journal journal;
    SceneObject* area = nullptr;
    SceneObject* piece = nullptr;
    Script* script = nullptr;

    // Needs a running engine, as it creates scene objects. Area is made before Piece, and that age
    // decides whose event comes first. Area spans x from -1 to 1 and the unit box of Piece 4.5 to
    // 5.5, so they start apart.
    AreaAndPiece() {
        area = SceneObject::create("Area");
        area->addComponent<BoxCollider2D>()->isTrigger = true;
        area->getComponent<BoxCollider2D>()->size = {2, 2};
        area->addComponent<Recorder>()->journal = &journal;
        piece = SceneObject::create("Piece");
        piece->setPosition({5, 0, 0});
        piece->addComponent<BoxCollider2D>();
        piece->addComponent<Rigidbody2D>();
        piece->addComponent<Recorder>()->journal = &journal;
        script = SceneObject::create("Script")->addComponent<Script>();
    }
    void at(uint64_t frame, std::function<void()> f) { script->inUpdate.emplace(frame, std::move(f)); }
    // Returns one frame's events without the frame number, so expectations read "Area enter
    // Piece".
    Lines lines(uint64_t frame) const {
        Lines out;
        // The space belongs to the prefix: without it frame 1 would also match the lines of frame
        // 10.
        std::string prefix = std::to_string(frame) + " ";
        for (auto& l : journal.lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
        return out;
    }
};

struct ContactTest : ::testing::Test {
    // Declared before the scene because members are built in this order, and the scene's
    // constructor needs the engine.
    testsupport::HeadlessEngine h;
    AreaAndPiece s;
    // References into the scene, not copies: they give the tests short names for the same pointers
    // and journal.
    SceneObject*& area = s.area;
    SceneObject*& piece = s.piece;
    Script*& script = s.script;
    Journal& journal = s.journal;
    void at(uint64_t frame, std::function<void()> f) { s.at(frame, std::move(f)); }
    Lines lines(uint64_t frame) const { return s.lines(frame); }
};

TEST_F(ContactTest, EnterStayExitFollowAShapeMovedByCodeFrameByFrame) {
    // At x = 0.5 the piece spans 0 to 1, well inside the area.
    at(2, [&] { piece->setPosition({0.5f, 0, 0}); });
    at(5, [&] { piece->setPosition({5, 0, 0}); });
    h.step(6);
    EXPECT_EQ(lines(1), Lines{});
    // The older shape's side first.
    EXPECT_EQ(lines(2), (Lines{"Area enter Piece", "Piece enter Area"}));
    // Stay begins the frame after enter; a frame never brings both for the same pair.
    EXPECT_EQ(lines(3), (Lines{"Area stay Piece", "Piece stay Area"}));
    EXPECT_EQ(lines(4), (Lines{"Area stay Piece", "Piece stay Area"}));
    // The contact step runs after update, so a move made there shows in the same frame, here as
    // the exit.
    EXPECT_EQ(lines(5), (Lines{"Area exit Piece", "Piece exit Area"}));
    EXPECT_EQ(lines(6), Lines{});
    // Four frames with two events each, so nothing was logged outside the frames checked above.
    EXPECT_EQ(journal.lines.size(), 8u);
}

// The contact step lies between update and lateUpdate: a move in frame 2's late update is too late
// for that frame and gives its enter in frame 3.
TEST_F(ContactTest, AMoveInLateUpdateIsSeenByTheNextFrame) {
    script->inLateUpdate.emplace(2, [&] { piece->setPosition({0, 0, 0}); });
    h.step(3);
    EXPECT_EQ(lines(2), Lines{});
    EXPECT_EQ(lines(3), (Lines{"Area enter Piece", "Piece enter Area"}));
    EXPECT_TRUE(piece->getComponent<BoxCollider2D>()->isTouching(area->getComponent<BoxCollider2D>()));
}

// However a shape drops out of a contact, the pair is closed with one exit. Who hears it depends
// on who can still receive events: a disabled collider leaves both objects listening, while a
// deactivated or destroyed object gets no exit of its own.
TEST(PhysicsContacts, AShapeSwitchedOffWhileInsideGetsItsExit) {
    struct Case {
        const char* name;
        std::function<void(AreaAndPiece&)> off;
        Lines frame3;  // the frame of the switch
    };
    const std::vector<Case> cases = {
        {"collider disabled",
         [](AreaAndPiece& t) { t.piece->getComponent<BoxCollider2D>()->setEnabled(false); },
         {"Area exit Piece", "Piece exit Area"}},
        {"isTrigger cleared",
         [](AreaAndPiece& t) { t.area->getComponent<BoxCollider2D>()->isTrigger = false; },
         {"Area exit Piece", "Piece exit Area"}},
        {"body not simulated",
         [](AreaAndPiece& t) { t.piece->getComponent<Rigidbody2D>()->simulated = false; },
         {"Area exit Piece", "Piece exit Area"}},
        {"object deactivated", [](AreaAndPiece& t) { t.piece->setActive(false); }, {"Area exit Piece"}},
        {"area deactivated", [](AreaAndPiece& t) { t.area->setActive(false); }, {"Piece exit Area"}},
        // Destruction happens at the end of the frame: the frame's stay comes first.
        {"object destroyed",
         [](AreaAndPiece& t) { SceneObject::destroy(t.piece); },
         {"Area stay Piece", "Piece stay Area", "Area exit Piece"}},
        {"collider destroyed",
         [](AreaAndPiece& t) { SceneObject::destroy(t.piece->getComponent<BoxCollider2D>()); },
         {"Area stay Piece", "Piece stay Area", "Area exit Piece", "Piece exit Area"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so frame numbers start at 1 again and no earlier objects
        // take part.
        testsupport::HeadlessEngine h;
        AreaAndPiece t;
        // Overlapping from the start: enter in frame 1, stay in frame 2, and the switch in frame
        // 3.
        t.piece->setPosition({0, 0, 0});
        t.at(3, [&] { c.off(t); });
        h.step(5);
        EXPECT_EQ(t.lines(1), (Lines{"Area enter Piece", "Piece enter Area"}));
        EXPECT_EQ(t.lines(3), c.frame3);
        // The exit comes once; a pair that has been closed stays silent.
        EXPECT_EQ(t.lines(4), Lines{});
        EXPECT_EQ(t.lines(5), Lines{});
    }
}

// Coming back counts as a new contact with a fresh enter, not as a continued stay. Frames 2 to 4
// switch the collider, frames 6 and 7 the whole object.
TEST_F(ContactTest, ASwitchedOffShapeEntersAgainWhenSwitchedBackOn) {
    piece->setPosition({0, 0, 0});
    auto* col = piece->getComponent<BoxCollider2D>();
    at(2, [&] { col->setEnabled(false); });
    at(4, [&] { col->setEnabled(true); });
    at(6, [&] { piece->setActive(false); });
    at(7, [&] { piece->setActive(true); });
    h.step(7);
    EXPECT_EQ(lines(2), (Lines{"Area exit Piece", "Piece exit Area"}));
    // The shapes still overlap here, but a disabled collider takes no part in contacts.
    EXPECT_EQ(lines(3), Lines{});
    EXPECT_EQ(lines(4), (Lines{"Area enter Piece", "Piece enter Area"}));
    // Only Area hears this exit, as Piece's object is inactive by the time of the contact step.
    EXPECT_EQ(lines(6), Lines{"Area exit Piece"});
    EXPECT_EQ(lines(7), (Lines{"Area enter Piece", "Piece enter Area"}));
}

// A contact needs at least one trigger and, on either side, a simulated body that is not static.
// The body may sit on the shape's object or on its parent.
TEST(PhysicsContacts, ContactsNeedATriggerAndAMovingBody) {
    // What kind of body takes part, or which object carries it.
    enum class Body { None, Kinematic, Dynamic, Static, NotSimulated, OnParent, OnArea };
    struct Case {
        const char* name;
        Body body;
        bool areaTrigger;
        bool contact;
    };
    const std::vector<Case> cases = {
        {"no body", Body::None, true, false},
        {"kinematic", Body::Kinematic, true, true},
        {"dynamic", Body::Dynamic, true, true},
        {"static", Body::Static, true, false},
        {"not simulated", Body::NotSimulated, true, false},
        {"body on the parent", Body::OnParent, true, true},
        {"body on the area", Body::OnArea, true, true},
        {"no trigger", Body::Kinematic, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::HeadlessEngine h;
        Journal j;
        auto* a = SceneObject::create("Area");
        auto* ac = a->addComponent<BoxCollider2D>();
        ac->isTrigger = c.areaTrigger;
        a->addComponent<Recorder>()->journal = &j;
        // Exists so that one case can put the body on the parent while the collider stays on the
        // child.
        auto* holder = SceneObject::create("Holder");
        auto* p = SceneObject::create("Piece", holder);
        p->addComponent<CircleCollider2D>();
        p->addComponent<Recorder>()->journal = &j;
        switch (c.body) {
            case Body::None: break;
            // A new body is kinematic unless told otherwise, so nothing needs setting.
            case Body::Kinematic: p->addComponent<Rigidbody2D>(); break;
            case Body::Dynamic: p->addComponent<Rigidbody2D>()->bodyType = BodyType2D::Dynamic; break;
            case Body::Static: p->addComponent<Rigidbody2D>()->bodyType = BodyType2D::Static; break;
            case Body::NotSimulated: p->addComponent<Rigidbody2D>()->simulated = false; break;
            case Body::OnParent: holder->addComponent<Rigidbody2D>(); break;
            // Piece has no body here: one on the other side of the pair is enough.
            case Body::OnArea: a->addComponent<Rigidbody2D>(); break;
        }
        // Both shapes sit at the origin, so a single frame is enough to bring the enter.
        h.step(1);
        EXPECT_EQ(!j.lines.empty(), c.contact);
        // The query must agree with the events, also in the cases without a contact.
        EXPECT_EQ(ac->isTouching(p->getComponent<CircleCollider2D>()), c.contact);
    }
}

TEST_F(ContactTest, OrientedBoxesAndScaledCirclesOverlapByTheirTrueShapes) {
    auto* col = piece->getComponent<BoxCollider2D>();
    auto* areaCol = area->getComponent<BoxCollider2D>();
    // A unit box turned 45° reaches 0.707 from its centre along the axes; the area's edge is at 1.
    piece->setLocalRotation(45);
    piece->setPosition({1.75f, 1.75f, 0});  // bounding boxes overlap, the diamond misses the corner
    h.step(1);
    EXPECT_FALSE(col->isTouching(areaCol));
    piece->setPosition({1.65f, 0, 0});  // the diamond's tip crosses the edge x = 1
    h.step(1);
    // The tip reaches 1.65 - 0.707 = 0.943. Unturned, the box would end at 1.15 and miss, so this
    // proves that rotation counts.
    EXPECT_TRUE(col->isTouching(areaCol));
    // Edges that only touch do not overlap.
    piece->setLocalRotation(0);
    // The left edge is at 1.5 - 0.5 = 1, exactly the area's edge. These values are exact in
    // floating point, so the result rests on the comparison and not on rounding.
    piece->setPosition({1.5f, 0, 0});
    h.step(1);
    EXPECT_FALSE(col->isTouching(areaCol));

    // A circle of radius 0.5 on an object scaled (3, 1) has radius 1.5 in every direction.
    auto* ball = SceneObject::create("Ball");
    ball->addComponent<CircleCollider2D>();
    // The area has no body, so the ball has to bring one for the pair to count.
    ball->addComponent<Rigidbody2D>();
    ball->setLocalScale({3, 1, 1});
    // The lowest point is 2.4 - 1.5 = 0.9, below the area's top edge at 1. With the unscaled
    // radius it would be 1.9 and miss.
    ball->setPosition({0, 2.4f, 0});
    h.step(1);
    EXPECT_TRUE(areaCol->isTouching(ball->getComponent<CircleCollider2D>()));
    // Now the lowest point is 2.6 - 1.5 = 1.1, just clear of the edge.
    ball->setPosition({0, 2.6f, 0});
    h.step(1);
    EXPECT_FALSE(areaCol->isTouching(ball->getComponent<CircleCollider2D>()));
}

// Runs two engines one after the other in the same process. A contact step left over from the
// first would double the second round's events, and one registered only once would leave that
// round empty.
TEST(PhysicsEngines, EachEngineRunsItsOwnContactStep) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        testsupport::HeadlessEngine h;
        Journal j;
        auto* a = SceneObject::create("Area");
        a->addComponent<BoxCollider2D>()->isTrigger = true;
        auto* p = SceneObject::create("Piece");
        p->addComponent<BoxCollider2D>();
        p->addComponent<Rigidbody2D>();
        p->addComponent<Recorder>()->journal = &j;
        h.step(2);
        // Only Piece has a recorder, so each frame gives one line; the numbering from 1 shows that
        // the frame count restarted too.
        EXPECT_EQ(j.lines, (std::vector<std::string>{"1 Piece enter Area", "2 Piece stay Area"}));
    }
}

}  // namespace
