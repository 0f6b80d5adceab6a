// Animator state machines: triggers and exit times, play by name or hash, state info, clip tracks,
// parameter conditions, reset on deactivation, and bad data.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <functional>
#include <map>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

// A clip moving "Body" along x from 0 to `to` over `length` seconds.
Json slide(float length, float to, bool loop) {
    // The two keys make x linear in time, so a test can work out the pose by hand: slide(1, 10,
    // true) at normalized time 0.25 puts Body at x 2.5. The path is relative to the object that
    // holds the Animator, so a child named "Body" has to exist.
    return {{"length", length},
            {"loop", loop},
            {"tracks", Json::array({{{"path", "Body"},
                                     {"property", "localPosition.x"},
                                     {"keys", Json::array({{{"t", 0}, {"v", 0}}, {{"t", length}, {"v", to}}})}}})}};
}

// Holds one engine and one character per test. The three pointers do not own their objects, and
// each build() overwrites them, so a test that builds repeatedly destroys the old root first. The
// engine is declared first and so outlives the other members.
struct AnimTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    SceneObject* root = nullptr;
    SceneObject* body = nullptr;
    Animator* anim = nullptr;

    // Only sets things up: no frame has run when it returns, so the first h.step() samples the
    // default state at time 0. Body is created under root because the tracks look it up from
    // there.
    void build(const Json& controller) {
        root = SceneObject::create("Character");
        body = SceneObject::create("Body", root);
        anim = root->addComponent<Animator>();
        anim->setController(AnimatorController::fromJson(controller, "test controller"));
    }
    std::string state() const { return anim->getCurrentStateName(0); }
    // Steps until the state changes; returns the frame of the change (0 if none within `limit`).
    uint64_t stepUntilStateIsNot(const std::string& s, int limit) {
        // Checks only after a step, so a state that already differs at the call is reported one
        // frame later. The result is the engine's absolute frame count, not the number of steps
        // made here. Callers that check a lower bound also catch the 0 of a run that hit the
        // limit.
        for (int i = 0; i < limit; ++i) {
            h.step(1);
            if (state() != s) return Time::frameCount();
        }
        return 0;
    }
};

TEST_F(AnimTest, ATriggerSetWhileAnExitTimeIsPendingIsKeptUntilUsed) {
    // a --(go, at its end)--> b --(next)--> c ; a lasts 1 s.
    build(
        {{"parameters", {{{"name", "go"}, {"type", "trigger"}}, {{"name", "next"}, {"type", "trigger"}}}},
         {"layers",
          {{{"defaultState", "a"},
            {"states",
             {{{"name", "a"}, {"clip", slide(1, 10, false)}},
              {{"name", "b"}, {"clip", slide(0.5f, 5, false)}},
              {{"name", "c"}}}},
            {"transitions",
             {{{"from", "a"}, {"to", "b"}, {"hasExitTime", true}, {"exitTime", 1}, {"conditions", {{{"param", "go"}}}}},
              {{"from", "b"}, {"to", "c"}, {"conditions", {{{"param", "next"}}}}}}}}}}});
    // The first step samples at time 0 and each later one adds 1/60 s. These 10 steps and the 40
    // below leave a at 49/60, about 0.82, still short of its exit time of 1.
    h.step(10);
    anim->setTrigger("go");
    anim->setTrigger("next");  // nothing in a reacts to it: kept for b
    h.step(40);
    EXPECT_EQ(state(), "a");
    // Reading a trigger with getBool does not use it up: the transition below still finds it set.
    EXPECT_TRUE(anim->getBool("go"));
    // Starts at frame 50 and may run to frame 80, well past the expected change. Sixty advances
    // after the first sample give frame 61; the bounds leave one frame either way for rounding.
    uint64_t toB = stepUntilStateIsNot("a", 30);
    EXPECT_GE(toB, 60u);  // a's normalized time reaches 1 after 60 frames of 1/60 s
    EXPECT_LE(toB, 62u);
    EXPECT_EQ(state(), "b");
    EXPECT_FALSE(anim->getBool("go"));  // consumed by the transition
    EXPECT_TRUE(anim->getBool("next"));
    h.step(1);  // one transition per layer and step: b reacts in the next one
    EXPECT_EQ(state(), "c");
    EXPECT_FALSE(anim->getBool("next"));
}

// An exit time below 1 is a point in every loop, not a threshold that stays passed. A condition
// that turns true after that point has to wait for the next loop to reach it.
TEST_F(AnimTest, ExitTimeBelowOneFiresEachLoopWhenTheConditionHolds) {
    build({{"parameters", {{{"name", "go"}, {"type", "bool"}}}},
           {"layers",
            {{{"states", {{{"name", "loop"}, {"clip", slide(1, 10, true)}}, {{"name", "out"}}}},
              {"transitions",
               {{{"from", "loop"},
                 {"to", "out"},
                 {"hasExitTime", true},
                 {"exitTime", 0.5},
                 {"conditions", {{{"param", "go"}}}}}}}}}}});
    // 39 advances put the loop at 0.65, so the crossing at 0.5 has gone by while go was still
    // false.
    h.step(40);  // past 0.5 of the first loop
    anim->setBool("go", true);
    // A transition that only asked whether 0.5 was behind it would fire at frame 41. The crossing
    // at 1.5 comes after 90 advances, at frame 91.
    uint64_t frame = stepUntilStateIsNot("loop", 120);
    // Fires when the time passes 1.5, not at once.
    EXPECT_GE(frame, 90u);
    EXPECT_LE(frame, 92u);
}

TEST_F(AnimTest, PlayByNameOrHashFromANormalizedTime) {
    build({{"layers",
            {{{"states",
               {{{"name", "idle"}, {"clip", slide(1, 10, true)}},
                {{"name", "jump"}, {"clip", slide(2, 20, false)}}}}}}}});
    h.step(1);
    // Half of a two-second clip that runs to 20 is x 10. The state info has to show the new state
    // before any step, while the pose follows in the next step.
    anim->play("jump", 0, 0.5f);
    AnimatorStateInfo info = anim->getCurrentStateInfo(0);  // at once
    EXPECT_TRUE(info.isName("jump"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(info.length, 2);
    h.step(1);  // sampled where it was put, not advanced
    EXPECT_FLOAT_EQ(body->localPosition().x, 10);
    EXPECT_FLOAT_EQ(anim->getCurrentStateInfo(0).normalizedTime, 0.5f);
    // One frame is 1/60 s of a 2 s clip, so the normalized time grows by 1/120, to about 0.5083.
    h.step(1);
    EXPECT_NEAR(anim->getCurrentStateInfo(0).normalizedTime, 0.5f + (1.0f / 60) / 2, 1e-5f);

    // The layer has no name in the data and goes by "Base Layer"; a full path is the layer name, a
    // dot and the state name. A quarter of idle's slide to 10 gives x 2.5.
    anim->play(Animator::stringToHash("Base Layer.idle"), 0, 0.25f);  // full path hash
    h.step(1);
    EXPECT_EQ(state(), "idle");
    EXPECT_FLOAT_EQ(body->localPosition().x, 2.5f);
    anim->play(Animator::stringToHash("jump"));  // short hash, no time: from the start
    h.step(1);
    EXPECT_FLOAT_EQ(anim->getCurrentStateInfo(0).normalizedTime, 0);
    // Moves the time off 0, to 30/60/2 = 0.25, so that a restart by the next play() would show.
    // Leaving the time out restarts only a state that is not already playing.
    h.step(30);
    float t = anim->getCurrentStateInfo(0).normalizedTime;
    anim->play("jump");  // already playing, no time: keeps going
    EXPECT_FLOAT_EQ(anim->getCurrentStateInfo(0).normalizedTime, t);

    // Three requests that cannot be met: an unknown name, an unknown hash, and a known state on a
    // layer the controller does not have. Each must leave jump playing.
    LogCapture log;
    anim->play("nope");
    anim->play(0, 0, 0);  // a never-saved state hash
    anim->play("idle", 3);
    EXPECT_EQ(state(), "jump");
    EXPECT_TRUE(log.contains("no state 'nope'"));
    EXPECT_TRUE(log.contains("no state with hash 0"));
}

TEST_F(AnimTest, StateInfoNamesAndHashesAndTimeThatKeepsGrowing) {
    // 32-bit FNV-1a reference values.
    EXPECT_EQ(Animator::stringToHash(""), static_cast<int>(2166136261u));
    // Hashes travel as int, so values above 2147483647 turn negative: 0xe40c292c is 3826002220
    // unsigned and -468965076 as int. The casts keep the comparison on the same bits.
    EXPECT_EQ(Animator::stringToHash("a"), static_cast<int>(0xe40c292cu));
    EXPECT_EQ(Animator::stringToHash("foobar"), static_cast<int>(0xbf9cf968u));

    // Two layers, the first without a name, to show that each layer has its own current state and
    // that its name goes into the full path hash.
    build({{"layers",
            {{{"states", {{{"name", "idle"}, {"tag", "rest"}, {"clip", slide(1, 10, true)}}}}},
             {{"name", "Face"}, {"states", {{{"name", "blink"}}}}}}}});
    h.step(91);  // the first step samples at 0; 90 more advance 1.5 s
    AnimatorStateInfo info = anim->getCurrentStateInfo(0);
    EXPECT_EQ(info.shortNameHash, Animator::stringToHash("idle"));
    EXPECT_EQ(info.fullPathHash, Animator::stringToHash("Base Layer.idle"));
    EXPECT_TRUE(info.isName("idle"));
    EXPECT_TRUE(info.isName("Base Layer.idle"));
    EXPECT_FALSE(info.isName("blink"));
    EXPECT_TRUE(info.isTag("rest"));
    EXPECT_TRUE(info.loop);
    EXPECT_NEAR(info.normalizedTime, 1.5f, 1e-4f);
    // Normalized time keeps counting loops, but the pose uses only its fraction: 1.5 samples the
    // clip at 0.5, which is x 5.
    EXPECT_NEAR(body->localPosition().x, 5, 1e-3f);  // the pose wraps
    AnimatorStateInfo face = anim->getCurrentStateInfo(1);
    EXPECT_EQ(face.fullPathHash, Animator::stringToHash("Face.blink"));
    EXPECT_FLOAT_EQ(face.length, 1);  // an empty state counts one second
    EXPECT_EQ(anim->layerCount(), 2);
    EXPECT_EQ(anim->getLayerIndex("Face"), 1);
}

// Writes a 4 by 4 picture of one opaque colour; the alpha of c is ignored. The folders are made
// first because saving the picture does not create them, and the surface is freed here since SDL
// leaves that to the caller.
void writePng(const std::filesystem::path& file, Color c) {
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b), 255));
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
}

TEST_F(AnimTest, ClipTracksMoveTurnScaleColourSwapAndActivate) {
    LogCapture log;
    writePng(h.resources().path() / "Images/t/one.png", {1, 0, 0, 1});
    writePng(h.resources().path() / "Images/t/two.png", {0, 1, 0, 1});
    // The clip mixes tracks that blend between keys (position, rotation, scale, colour, alpha)
    // with tracks that hold a key until the next one (picture, active). It names no "loop", and
    // the end of the test relies on it not looping.
    h.resources().write("Animations/t/show.json", R"({
      "length": 1, "tracks": [
        {"path": "Body", "property": "localPosition", "keys": [{"t": 0, "v": [0, 0]}, {"t": 1, "v": [4, 2]}]},
        {"path": "Body", "property": "localRotation", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 90}]},
        {"path": "Body", "property": "localScale", "keys": [{"t": 0, "v": 1}, {"t": 1, "v": 3}]},
        {"path": "Body", "property": "color", "keys": [{"t": 0, "v": [1, 0, 0, 1]}, {"t": 1, "v": "#0000ff"}]},
        {"path": "Body", "property": "picture", "keys": [{"t": 0, "v": "Images/t/one"}, {"t": 0.5, "v": "Images/t/two"},
                                                         {"t": 0.75, "v": "Images/t/missing"}]},
        {"path": "Glow", "property": "alpha", "keys": [{"t": 0, "v": 1}, {"t": 1, "v": 0}]},
        {"path": "Body/Star", "property": "active", "keys": [{"t": 0, "v": false}, {"t": 0.5, "v": true}]}
      ]})");
    // The pictures and the clip were written while the engine was already up, so the resources are
    // scanned again before the controller names the clip.
    Resources::rescan();
    build({{"layers", {{{"states", {{{"name", "show"}, {"clip", "Animations/t/show"}}}}}}}});
    // The position keys have only x and y; a z of 7 set beforehand shows that the track leaves it
    // alone.
    body->setLocalPosition({0, 0, 7});
    auto* sr = body->addComponent<SpriteRenderer>();
    auto* star = SceneObject::create("Star", body);
    auto* glow = SceneObject::create("Glow", root)->addComponent<SpriteRenderer>();
    glow->color = {0.2f, 0.3f, 0.4f, 1};

    // At a quarter of the clip: position (4, 2) gives (1, 0.5), rotation 90 gives 22.5, and the
    // single scale number from 1 to 3 gives 1.5 on every axis. Red to blue gives r 0.75 and b
    // 0.25.
    anim->play("show", 0, 0.25f);
    h.step(1);
    EXPECT_FLOAT_EQ(body->localPosition().x, 1);
    EXPECT_FLOAT_EQ(body->localPosition().y, 0.5f);
    EXPECT_FLOAT_EQ(body->localPosition().z, 7);  // not animated
    EXPECT_FLOAT_EQ(body->localRotation(), 22.5f);
    EXPECT_FLOAT_EQ(body->localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(body->localScale().z, 1.5f);
    EXPECT_FLOAT_EQ(sr->color.r, 0.75f);
    EXPECT_FLOAT_EQ(sr->color.b, 0.25f);
    ASSERT_TRUE(sr->sprite);
    EXPECT_EQ(sr->sprite->resourcePath(), "Images/t/one");
    EXPECT_FALSE(star->activeSelf());
    EXPECT_FLOAT_EQ(glow->color.a, 0.75f);
    EXPECT_FLOAT_EQ(glow->color.g, 0.3f);  // alpha leaves the rest of the colour alone

    // At 0.8 the latest picture key is the missing one at 0.75, so the key at 0.5 has to supply
    // the sprite. Star's key at 0.5 has been passed too.
    anim->play("show", 0, 0.8f);
    h.step(1);
    EXPECT_EQ(sr->sprite->resourcePath(),
              "Images/t/two");  // a picture that does not load gives way to the key before it
    EXPECT_TRUE(log.contains("Images/t/missing"));
    EXPECT_TRUE(star->activeSelf());
    // Sixty more frames bring the normalized time to about 1.8: it keeps growing past the end
    // although the pose stands still.
    h.step(60);  // past the end: the last values hold
    EXPECT_FLOAT_EQ(body->localPosition().x, 4);
    EXPECT_FLOAT_EQ(body->localRotation(), 90);
    EXPECT_FLOAT_EQ(glow->color.a, 0);
    EXPECT_GT(anim->getCurrentStateInfo(0).normalizedTime, 1.5f);
}

// Each row gives a parameter type, a condition, the call that sets the parameter, and whether one
// step must then leave idle.
TEST_F(AnimTest, TransitionConditionsOnParameters) {
    struct Case {
        const char* type;
        const char* mode;
        float threshold;
        std::function<void(Animator*)> set;
        bool fires;
    };
    // Comparisons are strict: 0.5 against a threshold of 0.5 does not pass "greater". A bool that
    // nobody sets counts as false, so "ifNot" fires by itself. A trigger can also be set through
    // setBool, and by hash.
    const std::vector<Case> cases = {
        {"float", "greater", 0.5f, [](Animator* a) { a->setFloat("p", 0.6f); }, true},
        {"float", "greater", 0.5f, [](Animator* a) { a->setFloat("p", 0.5f); }, false},
        {"float", "less", 0.5f, [](Animator* a) { a->setFloat("p", 0.4f); }, true},
        {"int", "equals", 3, [](Animator* a) { a->setInteger("p", 3); }, true},
        {"int", "equals", 3, [](Animator* a) { a->setInteger("p", 2); }, false},
        {"int", "notEqual", 3, [](Animator* a) { a->setInteger("p", 2); }, true},
        {"int", "greater", 1, [](Animator* a) { a->setFloat("p", 2.4f); }, true},  // float into int rounds
        {"bool", "if", 0, [](Animator* a) { a->setBool("p", true); }, true},
        {"bool", "if", 0, [](Animator*) {}, false},
        {"bool", "ifNot", 0, [](Animator*) {}, true},
        {"bool", "ifNot", 0, [](Animator* a) { a->setBool("p", true); }, false},
        {"trigger", "if", 0, [](Animator* a) { a->setTrigger("p"); }, true},
        {"trigger", "if", 0, [](Animator* a) { a->setBool(Animator::stringToHash("p"), true); }, true},
        {"trigger", "if", 0,
         [](Animator* a) {
             a->setTrigger("p");
             a->resetTrigger("p");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.mode);
        build({{"parameters", {{{"name", "p"}, {"type", c.type}}}},
               {"layers",
                {{{"states", {{{"name", "idle"}}, {{"name", "to"}}}},
                  {"transitions",
                   {{{"from", "idle"},
                     {"to", "to"},
                     {"conditions", {{{"param", "p"}, {"mode", c.mode}, {"threshold", c.threshold}}}}}}}}}}});
        // Set before the first step, since conditions are already tested in that step. Neither
        // state has a clip and the transition has no exit time, so the parameter alone decides.
        c.set(anim);
        h.step(1);
        EXPECT_EQ(state(), c.fires ? "to" : "idle");
        // Holds for every trigger row: the transition used the trigger up, or resetTrigger took it
        // back before the step.
        if (std::string(c.type) == "trigger") {
            EXPECT_FALSE(anim->getBool("p"));
        }
        // root, body and anim are stale from here until the next build(). The step between keeps
        // the old and the new character from sharing a frame.
        SceneObject::destroy(root);
        h.step(1);
    }
}

TEST_F(AnimTest, DeactivationResetsStateAndParametersUnlessKept) {
    // happy has no default and falls back to false, mood falls back to 2. No defaultState is
    // named, so the first state listed, idle, is the one a reset returns to.
    Json ctl = {
        {"parameters", {{{"name", "happy"}, {"type", "bool"}}, {{"name", "mood"}, {"type", "int"}, {"default", 2}}}},
        {"layers",
         {{{"states",
            {{{"name", "idle"}, {"clip", slide(1, 10, true)}}, {{"name", "dance"}, {"clip", slide(1, 10, true)}}}}}}}};
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "reset");
        build(ctl);
        // Has to be set before the object is deactivated, as it decides what survives that.
        anim->keepStateOnDisable = keep;
        h.step(1);
        anim->play("dance", 0, 0.5f);
        anim->setBool("happy", true);
        anim->setInteger("mood", 7);
        h.step(10);
        // Ten steps after play() are one sample and nine advances: 0.5 + 9/60 = 0.65. The kept run
        // must resume from exactly this value.
        float t = anim->getCurrentStateInfo(0).normalizedTime;
        root->setActive(false);
        h.step(10);  // no time passes while inactive
        root->setActive(true);
        // Checked with no step after reactivation, so the reset must already be in place when
        // setActive returns.
        EXPECT_EQ(state(), keep ? "dance" : "idle");
        EXPECT_EQ(anim->getBool("happy"), keep);
        EXPECT_EQ(anim->getInteger("mood"), keep ? 7 : 2);
        EXPECT_FLOAT_EQ(anim->getCurrentStateInfo(0).normalizedTime, keep ? t : 0.0f);
        SceneObject::destroy(root);
        h.step(1);
    }
}

// Runs actions in the update of given frames.
class Script : public Component {
    ENG_COMPONENT(Script)
public:
    // A multimap, so one frame can hold several actions; those of the same frame run in the order
    // they were added. Actions that capture by reference need their targets to live as long as the
    // stepping goes on.
    std::multimap<uint64_t, std::function<void()>> plan;
    void update() override {
        auto [a, b] = plan.equal_range(Time::frameCount());
        for (auto it = a; it != b; ++it) it->second();
    }
};

class EnterFrame : public Component {
    ENG_COMPONENT(EnterFrame)
public:
    // Stays 0 until something enters; a later entry overwrites an earlier one.
    uint64_t frame = 0;
    void onTriggerEnter2D(Collider2D*) override { frame = Time::frameCount(); }
};

// Pins the order inside a frame: component updates, then animators, then the contact step. A
// trigger set in an update must move the body and be seen as a contact within that same frame.
TEST_F(AnimTest, AnimatedMovesReachTheContactStepOfTheSameFrame) {
    Json hop = {
        {"length", 0.5},
        {"tracks",
         Json::array(
             {{{"path", "Body"}, {"property", "localPosition"}, {"keys", Json::array({{{"t", 0}, {"v", {0, 0}}}})}}})}};
    // "away" has no clip and so leaves Body where the test puts it. "home" has a single key at the
    // origin, which makes the move a jump in one frame. An anyState transition names no "from".
    build({{"parameters", {{{"name", "go"}, {"type", "trigger"}}}},
           {"layers",
            {{{"states", {{{"name", "away"}}, {{"name", "home"}, {"clip", hop}}}},
              {"anyState", {{{"to", "home"}, {"conditions", {{{"param", "go"}}}}}}}}}}});
    // Five units away from Area, so the two boxes do not touch before the animated jump.
    body->setLocalPosition({5, 0, 0});
    body->addComponent<BoxCollider2D>();
    body->addComponent<Rigidbody2D>();
    auto* seen = body->addComponent<EnterFrame>();
    SceneObject::create("Area")->addComponent<BoxCollider2D>()->isTrigger = true;
    auto* script = SceneObject::create("Script")->addComponent<Script>();
    script->plan.emplace(4, [&] { anim->setTrigger("go"); });
    // Two frames more than needed: a contact seen late would be recorded as 5 or 6 instead of 4.
    h.step(6);
    EXPECT_EQ(seen->frame, 4u);
}

// A broken part is dropped and reported while the rest stays usable. A transition with one bad
// condition goes as a whole; keeping it without that condition would let it fire when it should
// not.
TEST_F(AnimTest, BadDataIsLoggedAndNeverFiresAWrongTransition) {
    LogCapture log;
    Json ctl = Json::parse(R"({
      "parameters": [{"name": "go", "type": "trigger"}, {"name": "odd", "type": "colour"}, {"type": "bool"}],
      "layers": [{"defaultState": "nowhere", "states": [
          {"name": "idle", "clip": "Animations/none/here"},
          {"name": "idle"},
          {"name": "odd", "clip": {"tracks": [{"property": "wobble", "keys": [{"t": 0, "v": 1}]},
                                              {"property": "localPosition", "keys": [{"t": 0, "v": "left"}]},
                                              {"property": "color", "keys": [{"t": 0, "v": [1, 0]}]}]}}],
        "transitions": [
          {"from": "idle", "to": "ghost", "conditions": [{"param": "go"}]},
          {"from": "idle", "to": "odd", "conditions": [{"param": "missing"}]},
          {"from": "idle", "to": "odd", "conditions": [{"param": "go", "mode": "sometimes"}]},
          {"from": "idle", "to": "odd"},
          {"from": "limbo", "to": "odd", "conditions": [{"param": "go"}]}]}]})");
    build(ctl);
    ASSERT_TRUE(anim->controller);
    // Only go is left: the parameter of unknown type and the one without a name are dropped. Of
    // the states, the second idle goes, while the first stays although its clip cannot be found.
    EXPECT_EQ(anim->controller->parameters.size(), 1u);
    EXPECT_EQ(anim->controller->layers[0].states.size(), 2u);
    EXPECT_TRUE(anim->controller->layers[0].transitions.empty());
    anim->setTrigger("go");
    // These two calls, setFloat and getInteger all name the same missing parameter; together they
    // may log one line, as counted below.
    anim->setTrigger("nothing");
    anim->setTrigger("nothing");
    anim->setFloat("nothing", 1);
    EXPECT_EQ(anim->getInteger("nothing"), 0);
    h.step(3);
    EXPECT_EQ(state(), "idle");
    anim->play("odd");
    h.step(2);  // a clip whose tracks were all dropped plays harmlessly
    EXPECT_EQ(state(), "odd");
    // Parts of the expected messages, one for each kind of mistake. The two dropped parameters are
    // not among them; only the parameter count above covers those.
    for (const char* line : {"transition to unknown state 'ghost'", "unknown parameter 'missing'",
                             "unknown condition mode", "neither conditions nor an exit time", "unknown state 'limbo'",
                             "unknown default state", "Animations/none/here", "unknown property wobble",
                             "bad value in track localPosition", "a colour key needs", "listed twice"})
        EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_EQ(log.count("no parameter 'nothing'"), 1);  // once per animator and name

    // Not a controller at all, and an animator without one.
    EXPECT_EQ(AnimatorController::fromJson(Json::array(), "list"), nullptr);
    // Without a controller the calls must do nothing, the state info has a hash of 0, and a frame
    // must still run.
    auto* bare = SceneObject::create("Bare")->addComponent<Animator>();
    bare->setTrigger("go");
    bare->play("idle");
    EXPECT_EQ(bare->getCurrentStateInfo(0).fullPathHash, 0);
    h.step(1);
}

}  // namespace

// In a window the poses of looping states and idle motions change at the loop-pose rate on one
// clock shared by all animators; other states, and a state just entered, move every frame.
TEST_F(AnimTest, LoopingPosesChangeAtTheLoopPoseRateOthersEveryFrame) {
    // Every clip here moves x steadily and no 30-frame count reaches an end or a wrap, so each new
    // pose gives a new x and counting changes of x counts poses.
    build({{"parameters", {{{"name", "once"}, {"type", "trigger"}}}},
           {"layers",
            {{{"defaultState", "idle"},
              {"states",
               {{{"name", "idle"}, {"clip", slide(2, 20, true)}},
                {{"name", "once"}, {"clip", slide(2, 20, false)}},
                {{"name", "peek"}, {"clip", slide(1, 20, false)}, {"idleMotion", true}},
                {{"name", "sway"}, {"clip", slide(2, 20, true)}, {"poseRate", 10}}}},
              {"transitions", {{{"from", "idle"}, {"to", "once"}, {"conditions", {{{"param", "once"}}}}}}}}}}});
    // The rate is shared by all animators, so it would carry over into later tests. The destructor
    // puts it back to 0 however the test ends.
    struct Restore {
        ~Restore() { Animator::setLoopPoseRate(0); }
    } restore;
    Animator::setLoopPoseRate(20);  // one pose per 3 frames of 1/60 s
    // Compares x exactly with the frame before, starting from its value at the call. A held pose
    // repeats the same number and is not counted.
    auto changesOver = [&](int frames) {
        int changes = 0;
        float last = body->localPosition().x;
        for (int i = 0; i < frames; ++i) {
            h.step(1);
            if (body->localPosition().x != last) ++changes;
            last = body->localPosition().x;
        }
        return changes;
    };
    // Gets past the entry of idle, which shows its pose at once, so that only clock ticks are
    // counted. Thirty frames at one pose per 3 frames make 10 changes, one more or less depending
    // on where the clock stands.
    h.step(2);
    int looping = changesOver(30);
    EXPECT_GE(looping, 9);
    EXPECT_LE(looping, 11);
    anim->setTrigger("once");
    h.step(1);
    EXPECT_EQ(state(), "once");
    EXPECT_EQ(body->localPosition().x, 0) << "a state entered shows its first pose at once";
    EXPECT_EQ(changesOver(30), 30);
    // A one-shot idle motion (one the scene plays on its own) keeps to the idle clock too, and
    // still ends on its last pose.
    anim->play("peek", 0, 0);
    h.step(1);
    int peeking = changesOver(30);
    EXPECT_GE(peeking, 9);
    EXPECT_LE(peeking, 11);
    // With the 31 steps before, this makes 70 advances on a 60-frame clip. The last pose must be
    // exactly 20, not the one held from the last tick before the end.
    h.step(40);
    EXPECT_EQ(body->localPosition().x, 20);
    // A state's own slower rate: half the clock's ticks.
    anim->play("sway", 0, 0);
    // Ten poses a second is one per 6 frames, so 30 frames give 5 changes, again with one either
    // way.
    h.step(1);
    int swaying = changesOver(30);
    EXPECT_GE(swaying, 4);
    EXPECT_LE(swaying, 6);
    Animator::setLoopPoseRate(0);
    anim->play("idle", 0, 0);
    // Takes up the entry pose at x 0, so the count that follows begins with the first advance.
    h.step(1);
    EXPECT_EQ(changesOver(30), 30) << "rate 0: every frame";
}
