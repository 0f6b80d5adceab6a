// Scene files, templates, the field registry, background loads and resources.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

// Scene files give the number, so "mode":1 loads as B.
enum class Mode { A = 0, B = 1 };

// Holds one field of each kind that a scene file can set. The object and component pointers are
// references into the world, not owned, while the texture is shared with the resource cache.
class Holder : public Component {
    ENG_COMPONENT(Holder)
public:
    int n = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Vec3 v;
    Color c;
    Mode mode = Mode::A;
    std::vector<int> list;
    SceneObject* target = nullptr;
    SpriteRenderer* sprite = nullptr;
    std::vector<SceneObject*> many;
    std::shared_ptr<Texture> picture;
    void reflect(Fields& fl) override {
        Component::reflect(fl);
        // Each call returns the registry so that calls can be chained. The strings are the keys
        // used in the JSON, so renaming one breaks the files that use it.
        fl.field("n", n).field("f", f).field("b", b).field("s", s).field("v", v).field("c", c).field("mode", mode);
        fl.field("list", list)
            .field("target", target)
            .field("sprite", sprite)
            .field("many", many)
            .field("picture", picture);
    }
};
ENG_REGISTER_COMPONENT(Holder);

// Writes a 2 by 2 opaque red picture, creating its folder first; the tests rely on that width.
void writeRedPng(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
}

struct SceneTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    void SetUp() override {
        writeRedPng(h.resources().path() / "Images/red.png");
        // References start with "@" and name either an id, as in "@pic", or a path, as in
        // "@Root/Off". The object "Bad" holds an unknown component type and values of the wrong
        // kind, to show that the rest still loads.
        h.resources().write("Scenes/Demo.json", R"({"objects":[
          {"name":"Root","id":"root","position":[1,2,0],"children":[
             {"name":"Pic","id":"pic","components":[{"type":"SpriteRenderer","sprite":"Images/red"}]},
             {"name":"Off","active":false}
          ],
          "components":[{"type":"Holder","n":7,"f":1.5,"b":true,"s":"héllo","v":[1,2,3],"c":"#ff000080","mode":1,
                         "list":[1,2,3],"target":"@pic","sprite":"@pic","many":["@root","@Root/Off"],"picture":"Images/red"}]},
          {"name":"Bad","components":[{"type":"Nope"},{"type":"Holder","n":"seven","v":"x"}]}
        ]})");
        // The id "self" belongs to the template's own root, so each instance should refer to
        // itself and not to another.
        h.resources().write("Prefabs/Piece.json", R"({"object":{"name":"Piece","position":[5,0,0],
          "components":[{"type":"Holder","target":"@self"}],"id":"self","children":[{"name":"Shadow"}]}})");
        // Comes after the files are written so that the scan finds them.
        Resources::rescan();
    }
};

}  // namespace

TEST_F(SceneTest, SceneFileSetsEveryFieldKindAndSurvivesBadEntries) {
    // Must be in place before the load, as that is when the messages are logged.
    LogCapture log;
    ASSERT_TRUE(SceneManager::loadNow("Demo"));
    auto* holder = World::current()->find("Root")->getComponent<Holder>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->n, 7);
    EXPECT_FLOAT_EQ(holder->f, 1.5f);
    EXPECT_TRUE(holder->b);
    EXPECT_EQ(holder->s, "héllo");
    EXPECT_EQ(holder->v, (Vec3{1, 2, 3}));
    // The last pair of "#ff000080" is alpha: 0x80 is 128, or about 0.502.
    EXPECT_NEAR(holder->c.a, 128 / 255.0f, 1e-3);
    EXPECT_EQ(holder->mode, Mode::B);
    EXPECT_EQ(holder->list, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(holder->target, World::current()->find("Root/Pic"));
    // The same "@pic" gives the object for one field and its SpriteRenderer for the other,
    // according to the field's type.
    EXPECT_EQ(holder->sprite, holder->target->getComponent<SpriteRenderer>());
    ASSERT_EQ(holder->many.size(), 2u);
    // A reference reaches an inactive object too.
    EXPECT_EQ(holder->many[1]->name(), "Off");
    ASSERT_NE(holder->picture, nullptr);
    EXPECT_EQ(holder->picture->width(), 2);
    EXPECT_EQ(holder->picture->resourcePath(), "Images/red");
    // Both fields name the same path and get the same shared texture, not two equal ones.
    EXPECT_EQ(holder->picture, holder->sprite->sprite) << "cached by kind and path";
    auto* bad = World::current()->find("Bad")->getComponent<Holder>();
    ASSERT_NE(bad, nullptr);
    // "seven" is no number, so the field keeps its default and the component stays on the object.
    EXPECT_EQ(bad->n, 0);
    EXPECT_TRUE(log.contains("Unknown component type: Nope"));
    EXPECT_TRUE(log.contains("expected number"));
}

TEST_F(SceneTest, TemplatesInstantiateUnderParentsAndCopiesRemapInnerReferences) {
    SceneObject* parent = SceneObject::create("Parent");
    parent->setLocalPosition({10, 0, 0});
    // With false the file's position counts as local to the parent: 10 + 5 = 15.
    SceneObject* local = instantiate("Prefabs/Piece", parent, false);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->parent(), parent);
    EXPECT_NEAR(local->position().x, 15, 1e-4);
    // With true it counts as a world position, so x is 5 in spite of the parent's 10.
    SceneObject* world = instantiate("Prefabs/Piece", parent, true);
    EXPECT_NEAR(world->position().x, 5, 1e-4);
    EXPECT_EQ(local->getComponent<Holder>()->target, local);

    // Copies a live object instead of a template. It leaves the parent but keeps its place in the
    // world, x = 15.
    SceneObject* copy = instantiate(local, nullptr, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Piece(Clone)");
    EXPECT_EQ(copy->getComponent<Holder>()->target, copy) << "a reference inside the copy points into the copy";
    EXPECT_NEAR(copy->position().x, 15, 1e-4);
    EXPECT_NE(copy->find("Shadow"), nullptr);
    LogCapture log;
    EXPECT_EQ(instantiate("Prefabs/Missing"), nullptr);
    EXPECT_TRUE(log.contains("Prefabs/Missing"));
}

TEST_F(SceneTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    SceneObject::create("Old");
    auto op = SceneManager::loadSceneAsync("Demo");
    // Set before the first step, so the load has no chance to switch scenes on its own.
    op->allowSceneActivation = false;
    float last = 0;
    for (int i = 0; i < 10; ++i) {
        h.step();
        // Progress may stand still between frames but must not go back.
        EXPECT_GE(op->progress, last);
        last = op->progress;
    }
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_NE(World::current()->find("Old"), nullptr);
    op->allowSceneActivation = true;
    // One step after permission the old objects are gone and the new scene is active.
    h.step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(SceneManager::activeSceneName(), "Demo");
    EXPECT_EQ(World::current()->find("Old"), nullptr);
    EXPECT_NE(World::current()->find("Root"), nullptr);
}

TEST_F(SceneTest, MissingPicturesSoundsAndAnObjectsFieldThatIsNoListAreLoggedWithTheirPath) {
    h.resources().write("Scenes/Missing.json", R"({"objects":[{"name":"A","components":[
        {"type":"SpriteRenderer","sprite":"Images/nothere"},{"type":"AudioSource","clip":"Sounds/silence"}]}]})");
    h.resources().write("Scenes/NotAList.json", R"({"objects":{"name":"A"}})");
    Resources::rescan();
    LogCapture log;
    // A missing picture or sound does not fail the load: the object is made and the field stays
    // null.
    ASSERT_TRUE(SceneManager::loadNow("Missing"));
    EXPECT_EQ(World::current()->find("A")->getComponent<SpriteRenderer>()->sprite, nullptr);
    EXPECT_TRUE(log.contains("Missing resource: Images/nothere")) << "a picture";
    EXPECT_TRUE(log.contains("Missing resource: Sounds/silence")) << "a sound";
    ASSERT_TRUE(SceneManager::loadNow("NotAList"));
    // The load still succeeds and replaces the previous scene, so its "A" is gone and the
    // malformed list adds none.
    EXPECT_EQ(World::current()->find("A"), nullptr);
    EXPECT_TRUE(log.contains("Scene NotAList: \"objects\" is not a list")) << "the scene is named";
}

TEST_F(SceneTest, MissingSceneFailsSafely) {
    // Even for an unknown scene an operation is returned. It ends as done and failed together, so
    // code waiting on isDone does not hang and has to check failed as well.
    auto op = SceneManager::loadSceneAsync("Nowhere");
    h.step();
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->failed);
    EXPECT_FALSE(SceneManager::loadNow("Nowhere"));
}

TEST_F(SceneTest, ProbeSeesAnyKindAndReleaseDropsUnused) {
    EXPECT_TRUE(Resources::exists("Images/red"));
    // A folder counts as existing, not only a file.
    EXPECT_TRUE(Resources::exists("Images"));
    EXPECT_FALSE(Resources::exists("Images/blue"));
    {
        auto t = Resources::load<Texture>("Images/red");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Resources::cachedCount(), 1u);
        // The cache keeps whatever is still held outside it, here by t.
        Resources::releaseUnused();
        EXPECT_EQ(Resources::cachedCount(), 1u) << "still held";
    }
    // t has gone out of scope, so only the cache still held the texture and it can be dropped.
    Resources::releaseUnused();
    EXPECT_EQ(Resources::cachedCount(), 0u);
    // The path exists, but as a picture, so asking for text gives null.
    EXPECT_EQ(Resources::load<TextAsset>("Images/red"), nullptr) << "kind chosen by the caller";
}
