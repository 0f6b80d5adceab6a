// The praise overlay and the ending and animation helpers: variants and their sounds in the
// contents language, the ending trigger rhythm and its stop by a press, the circle layout, and
// animations that continue where they were after being hidden.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/scenes/ActiveDeactiveObject.h"
#include "game/scenes/AnimParameter.h"
#include "game/scenes/EndingMotion.h"
#include "game/scenes/PraiseMotion.h"
#include "game/scenes/ResumeAnim.h"
#include "game/scenes/RingCommand.h"
#include "game/services/KVLanguageManager.h"
#include "tests/support/HeadlessEngine.h"

using eng::SceneObject;
using eng::Vec2;

namespace {

// Each test gets a fixture of its own, so a new headless engine with the built-in assets. The
// language manager is reset as well, because a contents language set by one test would otherwise
// reach the next.
struct PraiseTest : ::testing::Test {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    void SetUp() override { Kestrova::Util::KVLanguageManager::resetForTests(); }
    // Gathers the clip names of the "sound" events traced since the given mark, in order. An event
    // without a clip gives an empty string instead of being dropped, so it still upsets an exact
    // comparison.
    std::vector<std::string> sounds(uint64_t since) {
        std::vector<std::string> out;
        for (auto& e : eng::Trace::since(since))
            if (e.kind == "sound") out.push_back(e.data.value("clip", ""));
        return out;
    }
};

// An animator with one float, one int, one bool parameter and a looping 2-second state.
eng::Animator* animated(SceneObject* o) {
    // "idle" is the default state and has no clip, while "dance" runs for 2 seconds and loops.
    // Being in "idle" therefore tells a reset animator from one that went on dancing.
    eng::Json c = {
        {"parameters",
         {{{"name", "speed"}, {"type", "float"}},
          {{"name", "count"}, {"type", "int"}},
          {{"name", "happy"}, {"type", "bool"}}}},
        {"layers",
         {{{"name", "Base Layer"},
           {"defaultState", "idle"},
           {"states",
            {{{"name", "idle"}},
             {{"name", "dance"}, {"clip", {{"length", 2}, {"loop", true}, {"tracks", eng::Json::array()}}}}}}}}}};
    auto* a = o->addComponent<eng::Animator>();
    a->setController(eng::AnimatorController::fromJson(c, "test"));
    return a;
}

}  // namespace

// Shows the same praise object 16 times and checks that the picture, the sound and the reported
// variant agree each time. The variant may differ between showings, so the expectations are built
// from shownVariant() and not from a fixed order.
TEST_F(PraiseTest, EachShowingDrawsOneVariantWithItsOwnSoundInTheContentsLanguage) {
    Kestrova::Util::KVLanguageManager::ContentsLanguage(plat::SystemLanguage::Korean);
    SceneObject* canvas = SceneObject::create("Canvas");
    canvas->addComponent<eng::Canvas>();
    SceneObject* praise = eng::instantiate("Prefabs/praise/Praise", canvas);
    ASSERT_NE(praise, nullptr);
    auto* motion = praise->getComponent<PraiseMotion>();
    std::set<int> seen;
    for (int i = 0; i < 16; ++i) {
        // Taken before the object is activated, so that the sound of this showing is counted and
        // those of earlier rounds are not.
        uint64_t mark = eng::Trace::lastMark();
        praise->setActive(true);
        h.step();
        int v = motion->shownVariant();
        seen.insert(v);
        EXPECT_TRUE(praise->child(0)->activeSelf()) << "the background is left alone";
        EXPECT_EQ(praise->child(1)->activeSelf(), v == 1);
        EXPECT_EQ(praise->child(2)->activeSelf(), v == 2);
        // The whole list is compared, so a second sound in the same showing fails just as a wrong
        // one does. Variant 2 in Korean must give exactly "Sounds/res-ko/praise2".
        EXPECT_EQ(sounds(mark), std::vector<std::string>{"Sounds/res-ko/praise" + std::to_string(v)});
        // Hiding the object makes the next setActive(true) a new showing with a new draw.
        praise->setActive(false);
    }
    // Both variants must turn up within the 16 showings. With even, independent draws one of them
    // would be absent about once in 33,000 runs (2 / 2^16).
    EXPECT_EQ(seen, (std::set<int>{1, 2}));
    EXPECT_EQ(praise->child(1)->getComponent<eng::Image>()->sprite->resourcePath(), "Images/ui/praise/res-ko/variant1");
    EXPECT_EQ(praise->child(2)->getComponent<eng::Image>()->sprite->resourcePath(), "Images/ui/praise/res-ko/variant2");
    EXPECT_EQ(praise->child(0)->getComponent<eng::Image>()->sprite->resourcePath(), "Images/ui/praise/bg");
}

TEST_F(PraiseTest, TheEndingTriggerFiresThreeTimesAndAPressOnTheObjectStopsTheRest) {
    SceneObject* cam = SceneObject::create("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<eng::Camera>()->orthographicSize = 5;
    SceneObject* o = SceneObject::create("Ending");
    // Kept inactive while the collider and the motion are added, so the routine starts at
    // setActive(true) with everything in place. The first trigger is then expected at once, before
    // any frame is stepped.
    o->setActive(false);
    o->addComponent<eng::BoxCollider2D>()->size = {2, 2};
    auto* ending = o->addComponent<EndingMotion>();
    o->setActive(true);
    // 0 s: first trigger; 1.5 s and 3 s the next; the routine ends at 5 s.
    EXPECT_EQ(ending->firedCount(), 1);
    // Frames are 1/60 s: 89 of them make 1.48 s, just short of the second trigger, and two more
    // make 1.52 s. Another 90 reach 3.02 s for the third, and the last 200 go to 6.35 s, past the
    // end of the routine.
    h.step(89);
    EXPECT_EQ(ending->firedCount(), 1);
    h.step(2);
    EXPECT_EQ(ending->firedCount(), 2);
    h.step(90);
    EXPECT_EQ(ending->firedCount(), 3);
    h.step(200);
    EXPECT_EQ(ending->firedCount(), 3);

    o->setActive(false);
    o->setActive(true);  // anew each time it becomes active
    // The count starts over with the routine: 1, not 4.
    EXPECT_EQ(ending->firedCount(), 1);
    // Half a second in, so the press falls between the first trigger and the one due at 1.5 s.
    h.step(30);
    eng::Input::injectTouch(0, eng::TouchPhase::Began, {640, 360});  // on the object
    // A frame has to run between press and release so that the press is handled by itself.
    h.step();
    eng::Input::injectTouch(0, eng::TouchPhase::Ended, {640, 360});
    // Brings the time since activation to 231 frames, or 3.85 s, which is past both remaining
    // trigger times.
    h.step(200);
    EXPECT_EQ(ending->firedCount(), 1) << "the press stopped the remaining triggers";
}

TEST_F(PraiseTest, RingPlacesChildrenOnACircleCounterclockwiseFromTheRight) {
    SceneObject* canvas = SceneObject::create("Canvas");
    canvas->addComponent<eng::Canvas>();
    SceneObject* ring = SceneObject::create("Ring", canvas);
    ring->setHasRect(true);
    auto* rc = ring->addComponent<RingCommand>();
    rc->radius = 150;
    // With no children there is nothing to divide 360 degrees by, so the call has to cope with a
    // count of zero.
    rc->Arrange();  // no children: nothing happens
    for (int i = 0; i < 4; ++i) SceneObject::create("Dot", ring)->setHasRect(true);
    // Arrange() is not called again after the children are added; stepping a frame is enough to
    // lay them out.
    h.step();
    // Four children are 360 / 4 = 90 degrees apart, starting at the right with y pointing up.
    const Vec2 want4[] = {{150, 0}, {0, 150}, {-150, 0}, {0, -150}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(ring->child(i)->anchoredPosition().x, want4[i].x, 1e-3f) << i;
        EXPECT_NEAR(ring->child(i)->anchoredPosition().y, want4[i].y, 1e-3f) << i;
    }
    // Added to the four already there, which makes seven. The new offset must move the old
    // children too.
    for (int i = 0; i < 3; ++i) SceneObject::create("Dot", ring)->setHasRect(true);
    rc->offsetAngle = 90;
    h.step();
    // 7 children: 360 / 7 = 51 degrees apart (integer steps), from 90.
    for (int i = 0; i < 7; ++i) {
        // The fraction of 360 / 7 = 51.43 is dropped, so child 1 stands at 141 degrees and child 6
        // at 396, which is 36. Using 51.43 would put child 1 more than a unit off, far outside the
        // tolerance.
        float a = (90.0f + 51.0f * static_cast<float>(i)) * eng::kDegToRad;
        EXPECT_NEAR(ring->child(i)->anchoredPosition().x, 150 * std::cos(a), 1e-2f) << i;
        EXPECT_NEAR(ring->child(i)->anchoredPosition().y, 150 * std::sin(a), 1e-2f) << i;
    }
}

TEST_F(PraiseTest, AnObjectHiddenAndShownAgainContinuesItsAnimationWithItsParameters) {
    SceneObject* holder = SceneObject::create("Holder");
    auto* toggler = holder->addComponent<ActiveDeactiveObject>();
    SceneObject* target = SceneObject::create("Target");
    // The animator sits on a child of the object that is hidden, so the toggler has to reach below
    // its target to save and restore it.
    SceneObject* dancer = SceneObject::create("Dancer", target);
    eng::Animator* a = animated(dancer);
    auto* resume = dancer->addComponent<ResumeAnim>();
    // The entries mix type names with numbers. The last one, type 0, names a real parameter but
    // must still be left out.
    resume->parameter = AnimParameter::fromJson({{"parameterInfos",
                                                  {{{"type", "FLOAT"}, {"name", "speed"}},
                                                   {{"type", 3}, {"name", "count"}},
                                                   {{"type", "BOOL"}, {"name", "happy"}},
                                                   {{"type", 0}, {"name", "speed"}}}}},
                                                "test");
    toggler->target = target;
    h.step();
    // Starts a quarter into the dance, at 0.5 s. The 30 frames below add 0.5 s, which gives 1 s of
    // 2, a normalized time of 0.5.
    a->play("dance", 0, 0.25f);
    a->setFloat("speed", 2.5f);
    a->setInteger("count", 7);
    a->setBool("happy", true);
    h.step(30);  // half a second into the 2-second dance
    float t = a->getCurrentStateInfo(0).normalizedTime;
    EXPECT_NEAR(t, 0.5f, 0.01f);

    toggler->UpdateRegister(false);
    EXPECT_FALSE(target->activeSelf());
    ASSERT_TRUE(resume->parameters.has_value());
    // The saved list keeps one slot per entry, so positions match those in parameterInfos and a
    // skipped entry is an empty slot.
    EXPECT_EQ(resume->parameters->size(), 4u);
    EXPECT_FALSE((*resume->parameters)[3].has_value()) << "NONE entries are skipped";
    // Ten frames would move the dance on by 0.08 of its length, more than the 0.01 allowed below,
    // so time running on while hidden would show.
    h.step(10);
    toggler->UpdateRegister(true);
    EXPECT_TRUE(a->getCurrentStateInfo(0).isName("dance"));
    EXPECT_NEAR(a->getCurrentStateInfo(0).normalizedTime, t, 0.01f);
    EXPECT_FLOAT_EQ(a->getFloat("speed"), 2.5f);
    EXPECT_EQ(a->getInteger("count"), 7);
    EXPECT_TRUE(a->getBool("happy"));

    // Hidden without saving: the animator resets and the never-saved one starts from the beginning.
    SceneObject* other = SceneObject::create("Other");
    eng::Animator* b = animated(other);
    other->addComponent<ResumeAnim>();
    h.step();
    b->play("dance", 0, 0.5f);
    h.step(5);
    // Switched directly and not through a toggler, so nothing is saved and ResumeAnim has nothing
    // to bring back.
    other->setActive(false);
    other->setActive(true);
    EXPECT_TRUE(b->getCurrentStateInfo(0).isName("idle"));
    EXPECT_NEAR(b->getCurrentStateInfo(0).normalizedTime, 0, 1e-4f);
}

TEST(AnimParameterTest, ReadsTypesByNumberOrNameAndSkipsWhatItCannotRead) {
    eng::LogCapture log;
    auto p = AnimParameter::fromJson({{"animController", "Animations/x"},
                                      {"parameterInfos",
                                       {{{"type", 2}, {"hashName", 42}},
                                        {{"type", "TRIGGER"}, {"name", "go"}},
                                        {{"type", 9}, {"hashName", 1}},
                                        "junk",
                                        {{"type", 1}}}}},
                                     "test");
    // Entries that cannot be read stay in the list as NONE, so five in the input give five in the
    // result and later ones keep their index.
    ASSERT_EQ(p->parameterInfos.size(), 5u);
    EXPECT_EQ(p->animController, "Animations/x");
    EXPECT_EQ(p->parameterInfos[0].type, ParameterType::FLOAT);
    EXPECT_EQ(p->parameterInfos[0].hashName, 42);
    EXPECT_EQ(p->parameterInfos[1].type, ParameterType::TRIGGER);
    // An entry with a name and no hashName gets its hash from the name, the same one the animator
    // computes.
    EXPECT_EQ(p->parameterInfos[1].hashName, eng::Animator::stringToHash("go"));
    EXPECT_EQ(p->parameterInfos[2].type, ParameterType::NONE);
    EXPECT_EQ(p->parameterInfos[3].type, ParameterType::NONE);
    EXPECT_EQ(p->parameterInfos[4].type, ParameterType::NONE) << "no hash";
    // The three are the unknown type 9, the bare string and the entry with neither hash nor name.
    EXPECT_EQ(log.count("a parameter entry is skipped"), 3);
    // A root that is not an object still gives a usable result, only with no entries.
    EXPECT_TRUE(AnimParameter::fromJson("nonsense", "test")->parameterInfos.empty());
}
