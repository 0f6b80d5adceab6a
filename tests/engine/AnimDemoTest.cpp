// The demo character template: its animator plays idle, jump and spin on request and comes back
// to idle by itself; it shows something whether or not the generated pictures exist.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/app/Engine.h"
#include "engine/demo/DemoCharacter.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Template.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

TEST(AnimDemo, TheCharacterJumpsAndSpinsOnRequestAndReturnsToIdle) {
    testsupport::HeadlessOptions o;
    o.builtInAssets = true;
    testsupport::HeadlessEngine h(o);
    auto* cam = SceneObject::create("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<Camera>();
    SceneObject* c = instantiate("Prefabs/demo/Character");
    ASSERT_NE(c, nullptr);
    auto* demo = c->getComponent<DemoCharacter>();
    ASSERT_NE(demo, nullptr);
    SceneObject* body = c->find("Body");
    SceneObject* star = c->find("Star");
    ASSERT_TRUE(body && star);
    h.step(1);
    EXPECT_EQ(demo->currentState(), "idle");
    // Every part shows a picture: the generated one, or a flat stand-in.
    for (auto* sr : c->getComponentsInChildren<SpriteRenderer>(true)) EXPECT_TRUE(sr->sprite) << sr->object()->name();
    int drawn = 0;
    for (auto& it : h.engine().lastDrawList().items())
        if (it.owner && it.owner->object()->isChildOf(c)) ++drawn;
    EXPECT_EQ(drawn, 2);  // shadow and body; the star only shows in jump and spin

    demo->play("jump");
    h.step(1);
    EXPECT_EQ(demo->currentState(), "jump");
    h.step(23);  // 0.4 s: the top of the jump
    EXPECT_GT(body->localPosition().y, 1.2f);
    EXPECT_TRUE(star->activeSelf());
    h.step(30);  // the jump lasts 0.8 s
    EXPECT_EQ(demo->currentState(), "idle");
    EXPECT_FALSE(star->activeSelf());
    EXPECT_LT(body->localPosition().y, 0.1f);

    demo->play("spin");
    h.step(31);
    EXPECT_EQ(demo->currentState(), "spin");
    EXPECT_NEAR(body->localRotation(), 180, 7);
    h.step(40);
    EXPECT_EQ(demo->currentState(), "idle");
    EXPECT_FLOAT_EQ(body->localRotation(), 0);

    demo->play("dance");  // not a state of the character: nothing changes
    h.step(1);
    EXPECT_EQ(demo->currentState(), "idle");
}

}  // namespace
