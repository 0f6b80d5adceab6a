// "@id" references inside a template resolve within each instance, also with several instances of
// one template in a scene, and a scene's own ids still reach into its instances' roots.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/ScrollRect.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

TEST(TemplateScopeTest, EachInstanceResolvesItsOwnIds) {
    testsupport::HeadlessEngine h;
    h.resources().write("Prefabs/Strip.json", R"({"object":{"name":"Strip","rect":{},
        "components":[{"type":"ScrollRect","content":"@inner"}],
        "children":[{"name":"Inner","id":"inner","rect":{}}]}})");
    h.resources().write("Scenes/Two.json", R"({"objects":[
        {"name":"A","id":"a","template":"Prefabs/Strip"},
        {"name":"B","id":"b","template":"Prefabs/Strip"},
        {"name":"Picker","rect":{},"components":[{"type":"ScrollRect","content":"@b"}]}]})");
    ASSERT_TRUE(SceneManager::loadNow("Two"));
    World& w = h.engine().world();
    SceneObject* a = w.find("A");
    SceneObject* b = w.find("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getComponent<ScrollRect>()->content, a->find("Inner"));
    EXPECT_EQ(b->getComponent<ScrollRect>()->content, b->find("Inner"));
    EXPECT_EQ(w.find("Picker")->getComponent<ScrollRect>()->content, b);
}
