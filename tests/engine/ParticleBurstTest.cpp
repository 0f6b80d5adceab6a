// Particle bursts: count, lifetime, motion, drawing in world space and under a canvas, repeatable
// draws.
#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleBurst.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

// Reads the last frame drawn, so a burst changed since then needs a step before it counts.
int drawnBy(const Component* c) {
    int n = 0;
    for (auto& it : Engine::instance()->lastDrawList().items())
        if (it.owner == c) ++n;
    return n;
}

TEST(ParticleBurst, ABurstSpawnsItsCountAndEndsAfterItsLifetime) {
    testsupport::HeadlessEngine h;
    SceneObject::create("Main Camera")->addComponent<Camera>();
    auto* o = SceneObject::create("Sparkle");
    auto* p = o->addComponent<ParticleBurst>();  // plays on awake
    // The burst has already played inside addComponent, before any frame; 12 is the default count.
    EXPECT_EQ(p->aliveCount(), 12);
    h.step(1);
    EXPECT_EQ(drawnBy(p), 12);

    p->playOnAwake = false;
    // Drops the burst played on awake, so that the counts below are those of play() alone.
    p->clear();
    p->count = 20;
    p->lifetime = 0.5f;
    p->lifetimeVariation = 0;
    p->gravity = 0;
    // Equal bounds, no spread and no variation take chance out of the flight, which makes exact
    // positions testable.
    p->speedMin = p->speedMax = 2;
    p->direction = 0;
    p->spread = 0;
    p->play();
    EXPECT_TRUE(p->isPlaying());
    h.step(15);  // 0.25 s
    ASSERT_EQ(p->aliveCount(), 20);
    EXPECT_NEAR(p->particles()[0].position.x, 0.5f, 1e-3f);  // 2 units/s to the right
    EXPECT_NEAR(p->particles()[0].position.y, 0, 1e-4f);
    // 30 frames of 1/60 s make 0.5 s, the whole lifetime.
    h.step(15);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(drawnBy(p), 0);

    // Gravity bends the flight downwards; variation shortens lives within its range.
    p->gravity = 4;
    // A share of the lifetime: lives run from 0.5 * (1 - 0.5) = 0.25 s up to 0.5 s.
    p->lifetimeVariation = 0.5f;
    p->play();
    for (auto& q : p->particles()) {
        EXPECT_GE(q.life, 0.25f - 1e-4f);
        EXPECT_LE(q.life, 0.5f + 1e-4f);
    }
    // 12 frames are 0.2 s, less than the shortest life, so there are still particles to check;
    // their downward speed is then about 4 * 0.2 = 0.8.
    h.step(12);
    for (auto& q : p->particles()) EXPECT_LT(q.velocity.y, 0);
}

TEST(ParticleBurst, LocalBurstsFollowTheirObjectAndWorldBurstsStayBehind) {
    testsupport::HeadlessEngine h;
    SceneObject::create("Main Camera")->addComponent<Camera>();
    auto* local = SceneObject::create("Local")->addComponent<ParticleBurst>();
    auto* world = SceneObject::create("World")->addComponent<ParticleBurst>();
    world->worldSpace = true;
    for (auto* p : {local, world}) {
        p->clear();
        p->speedMin = p->speedMax = 0;
        p->gravity = 0;
        p->count = 1;
        p->startSize = p->endSize = 1;
        // Played at x = 1 and moved to x = 3 before a frame is drawn: the local particle is drawn
        // at 3, the world one stays at 1.
        p->object()->setPosition({1, 0, 0});
        p->play();
        p->object()->setPosition({3, 0, 0});
    }
    h.step(1);
    // Midpoint of two opposite corners, turned from pixels back into world units. Only x is used,
    // so y is passed as 0. The -100 for nothing drawn lies far from both expected values.
    auto centreX = [](const Component* c) {
        for (auto& it : Engine::instance()->lastDrawList().items())
            if (it.owner == c) return Camera::main()->screenToWorld({(it.quad[0].x + it.quad[2].x) / 2, 0}).x;
        return -100.0f;
    };
    EXPECT_NEAR(centreX(local), 3, 1e-3f);
    EXPECT_NEAR(centreX(world), 1, 1e-3f);
}

// Stand-in overlay canvas: canvas units are pixels.
class OverlayLayer : public Component {
    ENG_COMPONENT(OverlayLayer)
public:
    bool pushDrawLayer(DrawLayer& l) override {
        l.key = DrawLayer::kOverlayKey;
        l.order = 7;
        // Keeps x and turns y over, from up to down: y = 360 gives 720 - 360 = 360, so the effect
        // at (640, 360) lands on the same numbers.
        l.worldToDraw = Affine{1, 0, 0, -1, 0, 720};
        l.canvasObject = object();
        return true;
    }
};

TEST(ParticleBurst, UnderACanvasItDrawsInTheCanvasLayerAndUnits) {
    testsupport::HeadlessEngine h;
    auto* canvas = SceneObject::create("Canvas");
    canvas->addComponent<OverlayLayer>();
    auto* fx = SceneObject::create("Fx", canvas);
    fx->setPosition({640, 360, 0});
    auto* p = fx->addComponent<ParticleBurst>();
    p->clear();
    p->count = 3;
    p->speedMin = p->speedMax = 0;
    p->startSize = p->endSize = 40;  // canvas units: pixels here
    p->play();
    h.step(1);
    int seen = 0;
    for (auto& it : Engine::instance()->lastDrawList().items()) {
        if (it.owner != p) continue;
        ++seen;
        EXPECT_EQ(it.key, DrawLayer::kOverlayKey);
        EXPECT_EQ(it.order, 7);
        Vec2 diagonal = it.quad[2] - it.quad[0];
        // Corners 0 and 2 are opposite: a 40 by 40 square has a diagonal of about 56.57.
        EXPECT_NEAR(diagonal.length(), 40 * std::sqrt(2.0f), 1e-2f);
        EXPECT_NEAR((it.quad[0].x + it.quad[2].x) / 2, 640, 1e-2f);
        EXPECT_NEAR((it.quad[0].y + it.quad[2].y) / 2, 360, 1e-2f);
    }
    EXPECT_EQ(seen, 3);
}

// The widest particle quad of a burst, in pixels.
float drawnSize(const Component* c) {
    // Corners 0 and 3 share a side, so this measures an edge, not a diagonal; it stays 0 when
    // nothing was drawn.
    float size = 0;
    for (auto& it : Engine::instance()->lastDrawList().items())
        if (it.owner == c) size = std::max(size, (it.quad[3] - it.quad[0]).length());
    return size;
}

// An effect made in world units, dropped on a UI object of a camera canvas with its world size
// kept (as the puzzles do with their sparkles): followCanvas keeps it the same size beside the UI
// at every window shape.
TEST(ParticleBurst, FollowCanvasKeepsAnEffectDroppedOnTheUiInProportionAtEveryShape) {
    struct Shape {
        int w, h;
    };
    for (bool follow : {true, false}) {
        std::vector<float> ratios;
        // The first shape has the canvas's reference size and is the one the others are compared
        // with; index 1 is the 4:3 shape that the last check reads.
        for (Shape shape : {Shape{1280, 720}, Shape{1024, 768}, Shape{1560, 720}, Shape{2560, 1440}}) {
            SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + (follow ? " follow" : ""));
            testsupport::HeadlessEngine h{{.width = shape.w, .height = shape.h}};
            SceneObject::create("Main Camera")->addComponent<Camera>()->orthographicSize = 5;
            auto* root = SceneObject::create("Canvas");
            root->addComponent<Canvas>()->renderMode = RenderMode::ScreenSpaceCamera;
            auto* scaler = root->addComponent<CanvasScaler>();
            scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
            scaler->referenceResolution = {1280, 720};
            scaler->screenMatchMode = ScreenMatchMode::Expand;
            auto* place = SceneObject::create("Place", root);
            place->rect().sizeDelta = {100, 100};
            // One frame goes by first, so the effect is dropped on a canvas already laid out for
            // this window.
            h.step(1);

            auto* fx = SceneObject::create("Fx");
            auto* p = fx->addComponent<ParticleBurst>();
            p->followCanvas = follow;
            p->clear();
            p->count = 1;
            p->speedMin = p->speedMax = 0;
            p->gravity = 0;
            p->startSize = p->endSize = 0.5f;  // world units
            // true keeps the world size, so the effect starts at 0.5 world units whatever the
            // canvas scale.
            fx->setParent(place, true);
            p->play();
            h.step(1);
            const float placeSize = h.engine().screenRectOf(place)->w;
            ASSERT_GT(placeSize, 0);
            ratios.push_back(drawnSize(p) / placeSize);
            if (follow) {
                EXPECT_NEAR(ratios.back(), ratios.front(), ratios.front() * 0.01f);
            }
        }
        // The camera shows 2 * 5 = 10 units in height. At 1280x720 the effect is 0.5 * 72 = 36
        // pixels beside a place of 100: 0.36. At 1024x768 it is 38.4 pixels, but Expand scales the
        // UI by the smaller ratio, 1024 / 1280 = 0.8, so the place has 80: 0.48, a third more.
        if (!follow) {
            EXPECT_GT(ratios[1], ratios[0] * 1.2f) << "without it the 4:3 effect grows beside the UI";
        }
    }
}

TEST(ParticleBurst, TemplatesSetEveryFieldAndTheSameSeedGivesTheSameBurst) {
    std::vector<Vec2> first;
    for (int run = 0; run < 2; ++run) {
        testsupport::HeadlessEngine h;  // seed 1 each time
        h.resources().write("Prefabs/fx.json", R"({"object": {"name": "Fx", "components": [
            {"type": "ParticleBurst", "count": 5, "lifetime": 0.2, "lifetimeVariation": 0, "speedMin": 1, "speedMax": 4,
             "spread": 90, "direction": 45, "gravity": 0, "destroyWhenDone": true, "sortingOrder": 3}]}})");
        Resources::rescan();
        SceneObject* o = instantiate("Prefabs/fx");
        ASSERT_NE(o, nullptr);
        auto* p = o->getComponent<ParticleBurst>();
        EXPECT_EQ(p->aliveCount(), 5);
        EXPECT_EQ(p->sortingOrder, 3);
        // 0.1 s is half of the 0.2 s life, so all five are still there to compare.
        h.step(6);
        std::vector<Vec2> at;
        for (auto& q : p->particles()) {
            at.push_back(q.position);
            // The spread of 90 is the full angle around the direction: 45 - 45 = 0 to 45 + 45 = 90
            // degrees. With no gravity the velocity keeps its first direction.
            float deg = std::atan2(q.velocity.y, q.velocity.x) * kRadToDeg;
            EXPECT_GE(deg, 0 - 1e-3f);
            EXPECT_LE(deg, 90 + 1e-3f);
        }
        if (run == 0)
            first = at;
        else
            EXPECT_EQ(at, first);
        h.step(12);  // 0.3 s in all: the burst is over and the object goes
        EXPECT_EQ(World::current()->find("Fx"), nullptr);
    }
}

TEST(ParticleBurst, BadFieldDataInATemplateIsLoggedAndLeavesTheDefaults) {
    testsupport::HeadlessEngine h;
    h.resources().write("Prefabs/bad.json", R"({"object": {"name": "Fx", "components": [
        {"type": "ParticleBurst", "startColor": ["pink", 0, 0], "endColor": [1, 0, {"g": 1}, 1], "count": "many",
         "picture": 7}]}})");
    Resources::rescan();
    // Starts after the rescan, so only lines logged from instantiate on are counted.
    LogCapture log;
    SceneObject* o = instantiate("Prefabs/bad");
    ASSERT_NE(o, nullptr);
    auto* p = o->getComponent<ParticleBurst>();
    // A bare component supplies the defaults, so the test need not repeat their numbers.
    ParticleBurst defaults;
    EXPECT_EQ(p->startColor, defaults.startColor);
    EXPECT_EQ(p->endColor, defaults.endColor);
    EXPECT_EQ(p->count, defaults.count);
    EXPECT_EQ(p->picture, nullptr);
    EXPECT_GE(log.count("startColor"), 1);
    EXPECT_GE(log.count("endColor"), 1);
}

}  // namespace
