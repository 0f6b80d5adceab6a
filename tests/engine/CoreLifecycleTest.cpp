// Component lifecycle, hierarchy, lookups and deferred destruction on a headless engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

// One list shared by all probes, so that it shows the order of calls between components as well as
// within one.
std::vector<std::string> gCalls;

// Appends its label and the hook's name on each lifecycle call. The label is read at the time of
// the call, so a rename affects later entries only.
class Probe : public Component {
    ENG_COMPONENT(Probe)
public:
    std::string label = "p";
    void reflect(Fields& f) override {
        Component::reflect(f);
        f.field("label", label);
    }
    void awake() override { gCalls.push_back(label + ".awake"); }
    void onEnable() override { gCalls.push_back(label + ".enable"); }
    void start() override { gCalls.push_back(label + ".start"); }
    void update() override { gCalls.push_back(label + ".update"); }
    void lateUpdate() override { gCalls.push_back(label + ".late"); }
    void onDisable() override { gCalls.push_back(label + ".disable"); }
    void onDestroy() override { gCalls.push_back(label + ".destroy"); }
    void onApplicationPause(bool p) override { gCalls.push_back(label + (p ? ".pause" : ".resume")); }
    void onApplicationFocus(bool f) override { gCalls.push_back(label + (f ? ".focus" : ".blur")); }
};
ENG_REGISTER_COMPONENT(Probe);

// Differs from Probe only in its order of -100, which puts its start and updates ahead of a
// Probe's even when it is added later.
class Early : public Probe {
    ENG_COMPONENT(Early)
public:
    int executionOrder() const override { return -100; }
};
ENG_REGISTER_COMPONENT(Early);

class LifecycleTest : public ::testing::Test {
protected:
    // The list is global and outlives a fixture, so entries from an earlier test, its teardown
    // included, must go before the next one compares.
    void SetUp() override { gCalls.clear(); }
    testsupport::HeadlessEngine h;
};

// The label is set after addComponent returns. On an active object awake and onEnable have by then
// logged the default "p"; on an inactive one both are still to come and use the given label.
Probe* addProbe(SceneObject* o, const std::string& label) {
    auto* p = o->addComponent<Probe>();
    p->label = label;
    return p;
}

}  // namespace

TEST_F(LifecycleTest, OrderAcrossTwoFramesAndDestruction) {
    SceneObject* o = SceneObject::create("A");
    auto* p = o->addComponent<Probe>();
    // awake/onEnable ran with the label's default; name it for the rest.
    p->label = "a";
    h.step();
    // The second frame adds only update and late, since start runs once in a component's life.
    h.step();
    o->setActive(false);
    // Switching back on calls onEnable again, but neither awake nor start.
    o->setActive(true);
    // Only marks the object. The next step still gives it update and lateUpdate, then calls
    // onDisable and onDestroy at the end of that frame.
    SceneObject::destroy(o);
    EXPECT_NE(World::current()->find("A"), nullptr) << "destruction waits for the end of the frame";
    h.step();
    std::vector<std::string> want = {"p.awake",   "p.enable", "a.start",  "a.update", "a.late",    "a.update", "a.late",
                                     "a.disable", "a.enable", "a.update", "a.late",   "a.disable", "a.destroy"};
    EXPECT_EQ(gCalls, want);
    EXPECT_EQ(World::current()->find("A"), nullptr);
}

TEST_F(LifecycleTest, InactiveObjectWaitsForActivationAndExecutionOrderRuns) {
    SceneObject* root = SceneObject::create("Root");
    root->setActive(false);
    SceneObject* kid = SceneObject::create("Kid", root);
    addProbe(kid, "kid");  // not awake: parent inactive
    // Added after the probe on purpose: awake and onEnable follow the order of adding, while
    // start, update and lateUpdate follow executionOrder.
    auto* early = kid->addComponent<Early>();
    early->label = "early";
    EXPECT_TRUE(gCalls.empty());
    // Activating the parent wakes the child's components, awake and onEnable in turn for each one.
    root->setActive(true);
    h.step();
    std::vector<std::string> want = {"kid.awake", "kid.enable",   "early.awake", "early.enable", "early.start",
                                     "kid.start", "early.update", "kid.update",  "early.late",   "kid.late"};
    EXPECT_EQ(gCalls, want);
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdateButKeepsAwake) {
    SceneObject* o = SceneObject::create("A");
    Probe* p = addProbe(o, "a");
    // Drops awake and enable, so the expected list begins with the disabling.
    gCalls.clear();
    // Disabled before its first frame, so the step below logs nothing and start waits for the
    // first frame in which the component is enabled.
    p->setEnabled(false);
    h.step();
    p->setEnabled(true);
    h.step();
    std::vector<std::string> want = {"a.disable", "a.enable", "a.start", "a.update", "a.late"};
    EXPECT_EQ(gCalls, want);
}

TEST_F(LifecycleTest, PauseAndFocusReachActiveComponentsOnly) {
    addProbe(SceneObject::create("On"), "on");
    SceneObject* off = SceneObject::create("Off");
    addProbe(off, "off");
    // Done before the list is cleared, otherwise this object's disable entry would appear in the
    // comparison.
    off->setActive(false);
    gCalls.clear();
    h.engine().setPaused(true);
    h.engine().setPaused(false);
    h.engine().setFocused(false);
    std::vector<std::string> want = {"on.pause", "on.resume", "on.blur"};
    EXPECT_EQ(gCalls, want);
}

TEST_F(LifecycleTest, HierarchyPlacementAndSiblings) {
    SceneObject* a = SceneObject::create("A");
    a->setLocalPosition({10, 0, 0});
    a->setLocalRotation(90);
    a->setLocalScale({2, 2, 1});
    SceneObject* b = SceneObject::create("B");
    b->setPosition({10, 2, 0});
    // With true the world position stays and the local one is worked out anew. B lies (0, 2) from
    // A; turning that back by 90° gives (2, 0), and halving it for the scale gives (1, 0).
    b->setParent(a, true);
    EXPECT_NEAR(b->position().x, 10, 1e-4);
    EXPECT_NEAR(b->position().y, 2, 1e-4);
    EXPECT_NEAR(b->localPosition().x, 1, 1e-4);  // rotated 90°, scaled 2
    EXPECT_NEAR(b->localPosition().y, 0, 1e-4);
    SceneObject* c = SceneObject::create("C");
    c->setLocalPosition({1, 1, 0});
    // With false the local position stays and the world one follows: (1, 1) doubled is (2, 2),
    // turned by 90° it is (-2, 2), and A's x of 10 makes 8.
    c->setParent(a, false);
    EXPECT_NEAR(c->localPosition().x, 1, 1e-4);
    EXPECT_NEAR(c->position().x, 8, 1e-4);
    // Moving C to the front pushes B, the earlier child, to index 1.
    c->setSiblingIndex(0);
    EXPECT_EQ(a->child(0), c);
    EXPECT_EQ(b->siblingIndex(), 1);
    EXPECT_EQ(a->find("B"), b);
}

TEST_F(LifecycleTest, LookupsSeeActiveObjectsOnlyUnlessAsked) {
    SceneObject* a = SceneObject::create("Panel");
    a->setTag("Piece");
    SceneObject* b = SceneObject::create("Button", a);
    addProbe(b, "b");
    EXPECT_EQ(World::current()->find("Panel/Button"), b);
    EXPECT_EQ(World::current()->findWithTag("Piece"), a);
    // Button itself is never switched off; its inactive parent alone hides it and its components
    // from the world's lookups.
    a->setActive(false);
    EXPECT_EQ(World::current()->find("Button"), nullptr);
    EXPECT_EQ(World::current()->findObjectOfType<Probe>(), nullptr);
    // Passing true includes components on inactive objects.
    EXPECT_NE(World::current()->findObjectOfType<Probe>(true), nullptr);
    EXPECT_EQ(a->find("Button"), b) << "a path below an object finds inactive ones";
}

TEST_F(LifecycleTest, DelayedDestructionUsesScaledSeconds) {
    SceneObject* o = SceneObject::create("Later");
    // A step advances 1/60 s at normal time scale, so 0.5 s is 30 frames: the object is there
    // after 29 and gone after the 30th.
    SceneObject::destroy(o, 0.5f);
    h.step(29);
    EXPECT_NE(World::current()->find("Later"), nullptr);
    h.step(1);
    EXPECT_EQ(World::current()->find("Later"), nullptr);
}

TEST_F(LifecycleTest, KeptObjectsSurviveSceneChanges) {
    h.resources().write("Scenes/Empty.json", R"({"objects":[{"name":"Fresh"}]})");
    SceneObject* kept = SceneObject::create("Manager");
    // Marking the root is enough, as its child, created afterwards, is kept along with it.
    kept->dontDestroyOnLoad();
    SceneObject* child = SceneObject::create("Child", kept);
    addProbe(SceneObject::create("Gone"), "gone");
    gCalls.clear();
    // Only asks for the change. The old scene runs one more whole frame and the switch happens
    // within the next step.
    SceneManager::loadScene("Empty");
    EXPECT_EQ(SceneManager::activeSceneName(), "");
    h.step();
    EXPECT_EQ(SceneManager::activeSceneName(), "Empty");
    EXPECT_EQ(World::current()->find("Manager/Child"), child);
    EXPECT_EQ(World::current()->find("Gone"), nullptr);
    EXPECT_NE(World::current()->find("Fresh"), nullptr);
    std::vector<std::string> want = {"gone.update", "gone.late", "gone.disable", "gone.destroy"};
    // The doomed component still ran its frame: gone.start came first.
    ASSERT_GE(gCalls.size(), 1u);
    EXPECT_EQ(gCalls.front(), "gone.start");
    // The start entry is checked by itself and removed, so that the rest can be compared as a
    // whole.
    gCalls.erase(gCalls.begin());
    EXPECT_EQ(gCalls, want);
}

namespace {
// Reads another root's object when switched off, as UI dispatchers do with what they hold.
class Watcher : public Component {
    ENG_COMPONENT(Watcher)
public:
    // Both pointers are borrowed, and a watcher with either one unset records nothing.
    SceneObject* other = nullptr;
    std::string* seen = nullptr;
    void onDisable() override {
        // Reads the other object's name, so that object's memory must still be valid here. The
        // "(going)" mark would show that it had already been flagged as destroyed.
        if (other && seen) *seen += other->name() + (other->isDestroyed() ? "(going)" : "") + ";";
    }
};
ENG_REGISTER_COMPONENT(Watcher);
}  // namespace

TEST_F(LifecycleTest, TeardownAndSceneSwitchesCallOnDisableBeforeAnyObjectIsFreed) {
    std::string seen;
    SceneObject* first = SceneObject::create("First");
    SceneObject* second = SceneObject::create("Second");
    auto* w = second->addComponent<Watcher>();
    w->other = first;
    w->seen = &seen;
    // The watchers point at each other, so whichever object goes first, freeing it before the
    // second onDisable would leave that call reading a dead object.
    auto* back = first->addComponent<Watcher>();
    back->other = second;
    back->seen = &seen;
    // Works at once, without a step, and takes both roots because neither was marked to be kept.
    World::current()->destroyUnkept();
    EXPECT_EQ(seen, "Second;First;") << "both still whole when switched off";
}
