// Object ids and eng::Weak: live objects resolve, destroyed ones read as null at once and for good,
// also after their memory and slot are reused, and an engine going away ends every id.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {
class Marker : public Component {
    ENG_COMPONENT(Marker)
};
ENG_REGISTER_COMPONENT(Marker);
}  // namespace

TEST(WeakRefTest, ResolvesWhileLiveAndNeverAfterDestruction) {
    testsupport::HeadlessEngine h;
    SceneObject* o = SceneObject::create("A");
    Marker* m = o->addComponent<Marker>();
    Weak<SceneObject> wo = o;
    Weak<Marker> wm = m;
    Weak<Component> wc = m;
    EXPECT_EQ(wo.get(), o);
    EXPECT_EQ(wm.get(), m);
    EXPECT_EQ(wc.get(), static_cast<Component*>(m));
    EXPECT_EQ(wm->object(), o);
    EXPECT_FALSE(Weak<SceneObject>());
    EXPECT_FALSE(Weak<Marker>(nullptr));

    SceneObject::destroy(o);
    EXPECT_TRUE(wo && wm) << "destruction is deferred to the end of the frame";
    h.step();
    EXPECT_EQ(wo.get(), nullptr);
    EXPECT_EQ(wm.get(), nullptr);
    EXPECT_EQ(wm, nullptr);

    // Many new objects take the freed slots (and likely the freed addresses): the old ids stay dead.
    std::vector<Weak<SceneObject>> fresh;
    for (int i = 0; i < 64; ++i) fresh.emplace_back(SceneObject::create("B"));
    EXPECT_EQ(wo.get(), nullptr);
    EXPECT_EQ(wm.get(), nullptr);
    for (auto& w : fresh) {
        ASSERT_TRUE(w);
        EXPECT_NE(w.id(), wo.id());
    }
}

TEST(WeakRefTest, AComponentRemovedAloneGoesNullItsObjectStays) {
    testsupport::HeadlessEngine h;
    SceneObject* o = SceneObject::create("A");
    Weak<Marker> wm = o->addComponent<Marker>();
    SceneObject::destroy(wm.get());
    h.step();
    EXPECT_FALSE(wm);
    EXPECT_EQ(Weak<SceneObject>(o).get(), o);
}

TEST(WeakRefTest, ASceneChangeAndTheEngineGoingAwayEndEveryId) {
    Weak<SceneObject> kept, dropped;
    size_t before = ObjectIds::liveCount();
    {
        testsupport::HeadlessEngine h;
        h.resources().write("Scenes/Empty.json", R"({"objects": []})");
        dropped = SceneObject::create("Dropped");
        SceneObject* k = SceneObject::create("Kept");
        k->dontDestroyOnLoad();
        kept = k;
        ASSERT_TRUE(SceneManager::loadNow("Empty"));
        h.step();
        EXPECT_FALSE(dropped);
        EXPECT_TRUE(kept);
    }
    EXPECT_FALSE(kept);
    EXPECT_EQ(ObjectIds::liveCount(), before) << "every id was released";
}
