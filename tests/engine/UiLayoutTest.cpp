// Layout groups and size fitters in the Layout phase: placement by padding, spacing and alignment,
// size control, and what a group switched off and on again does to its children.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiGeometry.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

struct UiLayoutTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    SceneObject* canvas = nullptr;
    SceneObject* group = nullptr;

    void SetUp() override {
        canvas = SceneObject::create("Canvas");
        canvas->addComponent<Canvas>();
        group = SceneObject::create("Group", canvas);
        group->rect().sizeDelta = {300, 400};  // centred: spans x -150..150, y -200..200 of the canvas
    }
    // The size is only a starting value: a group that controls its children's sizes replaces it.
    // No position is given, since placing the child is the group's work.
    SceneObject* child(const std::string& name, Vec2 size) {
        SceneObject* o = SceneObject::create(name, group);
        o->rect().sizeDelta = size;
        o->addComponent<Image>();
        return o;
    }
    // The object's rectangle in the group's local units.
    Rect rectOf(const SceneObject* o) const { return UiGeometry::rectIn(o, group); }
};

void expectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_NEAR(r.x, x, 0.01) << what;
    EXPECT_NEAR(r.y, y, 0.01) << what;
    EXPECT_NEAR(r.w, w, 0.01) << what;
    EXPECT_NEAR(r.h, h, 0.01) << what;
}

}  // namespace

TEST_F(UiLayoutTest, VerticalGroupPlacesChildrenByPaddingSpacingAndAlignment) {
    auto* v = group->addComponent<VerticalLayoutGroup>();
    v->paddingLeft = 10;
    v->paddingRight = 20;
    v->paddingTop = 30;
    v->paddingBottom = 40;
    v->spacing = 5;
    SceneObject* a = child("A", {100, 50});
    SceneObject* b = child("B", {80, 60});
    a->rect().pivot = {0, 0};  // pivots do not change where the group puts a child
    struct Case {
        TextAnchor align;
        float ax, ay, bx, by;  // bottom-left corners in the group (x -150..150, y -200..200)
    };
    // Block height 50 + 5 + 60 = 115; room 400 - 70 = 330; width room 300 - 30 = 270.
    const Case cases[] = {
        {TextAnchor::UpperLeft, -140, 120, -140, 55},
        {TextAnchor::MiddleCenter, -140 + 85, 120 - 107.5f, -140 + 95, 55 - 107.5f},
        {TextAnchor::LowerRight, -140 + 170, 120 - 215, -140 + 190, 55 - 215},
    };
    // Upper left: A's top is 200 - 30 = 170, so its bottom is 120, and B's is 120 - 5 - 60 = 55.
    // Middle centre moves the block down by half the spare height, (330 - 115) / 2 = 107.5, and
    // each child right by half its own spare width, 85 for A and 95 for B. Lower right uses the
    // whole of both.
    for (const Case& c : cases) {
        v->childAlignment = c.align;
        h.step();
        expectRect(rectOf(a), c.ax, c.ay, 100, 50, textAnchorName(c.align));
        expectRect(rectOf(b), c.bx, c.by, 80, 60, textAnchorName(c.align));
    }
    v->reverseArrangement = true;
    // Back to the first alignment so that only the order differs: B's top is now at 170 and its
    // bottom at 110.
    v->childAlignment = TextAnchor::UpperLeft;
    h.step();
    expectRect(rectOf(b), -140, 110, 80, 60, "reversed: B first");
}

TEST_F(UiLayoutTest, SwitchedOffGroupKeepsChildrenWhereTheyAreUntilSwitchedOn) {
    auto* v = group->addComponent<VerticalLayoutGroup>();
    v->spacing = 10;
    SceneObject* a = child("A", {100, 50});
    SceneObject* b = child("B", {100, 50});
    SceneObject* c = child("C", {100, 50});
    h.step();
    Rect ra = rectOf(a), rb = rectOf(b), rc = rectOf(c);
    // Without padding, A, B and C have their bottoms at 150, 90 and 30, each 50 high with 10
    // between.
    expectRect(rb, -150, 90, 100, 50, "laid out");

    v->setEnabled(false);  // a piece is picked out of the list
    b->setParent(canvas);
    a->setLocalPosition(a->localPosition() + Vec3{30, 0, 0});
    // Growing by 200 about the centre moves the top edge from y 200 to 300 in the group's units.
    // Children that hold their distance to that edge read 100 higher: C goes from 30 to 130.
    group->setRectSize({300, 600});  // the parent grows while switched off
    h.step(3);
    expectRect(rectOf(c), rc.x, rc.y + 100, 100, 50, "C keeps its place under the top edge; the gap stays");
    expectRect(rectOf(a), ra.x + 30, ra.y + 100, 100, 50, "A keeps the nudge");

    v->setEnabled(true);
    h.step();
    // The nudge is undone and C moves up into the slot of B, which now belongs to the canvas: 300
    // - 50 = 250, then 250 - 10 - 50 = 190.
    expectRect(rectOf(a), -150, 250, 100, 50, "laid out again");
    expectRect(rectOf(c), -150, 190, 100, 50, "the gap is closed");
    (void)rb;
}

TEST_F(UiLayoutTest, ControlledSizesShareTheRoomByFlexibleWeight) {
    auto* hg = group->addComponent<HorizontalLayoutGroup>();
    hg->childControlWidth = hg->childControlHeight = true;
    hg->childForceExpandWidth = hg->childForceExpandHeight = true;
    hg->spacing = 10;
    SceneObject* a = child("A", {1, 1});
    SceneObject* b = child("B", {1, 1});
    SceneObject* fixed = child("Fixed", {1, 1});
    auto* le = fixed->addComponent<LayoutElement>();
    le->preferredWidth = 60;
    // An explicit 0 keeps this child out of the sharing even though childForceExpandWidth is on.
    // It stays at 60 while A and B take 90 each on top of their 20.
    le->flexibleWidth = 0;
    a->addComponent<LayoutElement>()->preferredWidth = 20;
    b->addComponent<LayoutElement>()->preferredWidth = 20;
    h.step();
    // Room 300 - 20 spacing = 280; preferred 100; 180 extra split between A and B.
    expectRect(rectOf(a), -150, -200, 110, 400, "A");
    expectRect(rectOf(b), -30, -200, 110, 400, "B");
    expectRect(rectOf(fixed), 90, -200, 60, 400, "fixed");

    le->preferredWidth = 600;  // more than the room: controlled sizes shrink to fit
    h.step();
    // Only the outer edges are checked: the row must span the group from -150 to 150, however the
    // shortage is shared out.
    EXPECT_NEAR(rectOf(fixed).x + rectOf(fixed).w, 150, 0.01);
    EXPECT_NEAR(rectOf(a).x, -150, 0.01);
}

TEST_F(UiLayoutTest, FitterSizesAStripToItsChildrenAndHoldsWhileTheGroupIsOff) {
    // With anchors and pivot at the left edge, the strip grows to the right and its left end stays
    // put.
    group->rect().anchorMin = group->rect().anchorMax = group->rect().pivot = {0, 0.5f};
    auto* hg = group->addComponent<HorizontalLayoutGroup>();
    hg->paddingLeft = hg->paddingRight = 20;
    hg->spacing = 10;
    auto* fit = group->addComponent<ContentSizeFitter>();
    fit->horizontalFit = FitMode::PreferredSize;
    for (int i = 0; i < 5; ++i) child("Item " + std::to_string(i), {100, 80});
    h.step();
    EXPECT_NEAR(group->rectSize().x, 20 + 5 * 100 + 4 * 10 + 20, 0.01);
    EXPECT_NEAR(group->rectSize().y, 400, 0.01) << "unconstrained axis untouched";

    hg->setEnabled(false);
    group->child(0)->setActive(false);
    h.step();
    // With one item inactive the strip needs only 20 + 4 * 100 + 3 * 10 + 20 = 470, but it holds
    // 580 until the group is on again.
    EXPECT_NEAR(group->rectSize().x, 580, 0.01) << "a fitter whose group is off keeps the size";
    hg->setEnabled(true);
    h.step();
    EXPECT_NEAR(group->rectSize().x, 470, 0.01);
}
