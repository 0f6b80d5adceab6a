// Canvases in both render modes, the scaler, draw order, masks, group transparency and how images
// fill their rectangles, read from the engine's draw list.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

// `orthoSize` is half the visible height in world units: 5 shows 10 units from the bottom of the
// screen to the top.
SceneObject* makeCamera(Vec3 at, float orthoSize) {
    SceneObject* o = SceneObject::create("Main Camera");
    o->setTag("MainCamera");
    o->addComponent<Camera>()->orthographicSize = orthoSize;
    o->setPosition(at);
    return o;
}

// `pos` counts from the middle of the parent with y up, and `size` is spread evenly around it:
// {200, -100} with {160, 80} reaches from 120 to 280 across and from -140 to -60 in height.
SceneObject* makeImage(const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size) {
    SceneObject* o = SceneObject::create(name, parent);
    o->rect().anchoredPosition = pos;
    o->rect().sizeDelta = size;
    o->addComponent<Image>();
    return o;
}

// Reads the last frame drawn, so a change shows up here after the next `step()`. The pointers lead
// into that frame's draw list: fetch them again after a step instead of keeping them. Items with
// zero alpha are left out unless `visibleOnly` is false.
std::vector<const DrawItem*> itemsOf(const Component* owner, bool visibleOnly = true) {
    std::vector<const DrawItem*> out;
    for (const auto& it : Engine::instance()->lastDrawList().items())
        if (it.owner == owner && (!visibleOnly || it.color.a > 0)) out.push_back(&it);
    return out;
}

// Press and release get a frame each, so the UI sees the button go down before it comes up.
// `screen` has its origin at the bottom left, unlike the rectangles of `screenRectOf`, which count
// y from the top.
void click(testsupport::HeadlessEngine& h, Vec2 screen) {
    Input::injectMouse("down", screen);
    h.step();
    Input::injectMouse("up", screen);
    h.step();
}

}  // namespace

TEST(UiCanvasTest, ButtonStaysUnderTheSameScreenPointInOverlayAndCameraModes) {
    testsupport::HeadlessEngine h({1920, 1080});
    SceneObject* cam = makeCamera({3, -2, -10}, 5);
    SceneObject* canvasObj = SceneObject::create("Canvas");
    auto* canvas = canvasObj->addComponent<Canvas>();
    auto* scaler = canvasObj->addComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;  // 1280 × 720 reference: factor 1.5
    SceneObject* obj = makeImage("Button", canvasObj, {200, -100}, {160, 80});
    auto* button = obj->addComponent<Button>();
    h.step();
    auto overlay = h.engine().screenRectOf(obj);
    ASSERT_TRUE(overlay);
    // The left edge is 200 - 80 = 120 canvas units right of the middle, so 960 + 180 = 1140
    // pixels. The top edge is 100 - 40 = 60 units below it, so 540 + 90 = 630 with y counted down.
    EXPECT_NEAR(overlay->x, 960 + 1.5f * 120, 0.01);
    EXPECT_NEAR(overlay->y, 540 + 1.5f * 60, 0.01);
    EXPECT_NEAR(overlay->w, 240, 0.01);
    // Turns the top-down rectangle into a bottom-up pointer position: the middle is at 630 + 60 =
    // 690 from the top, so 1080 - 690 = 390 from the bottom, at x = 1260.
    Vec2 centre{overlay->x + overlay->w / 2, 1080 - (overlay->y + overlay->h / 2)};

    // Goes through the setter because the world positions are checked before another frame has
    // run.
    canvas->setRenderMode(RenderMode::ScreenSpaceCamera);
    // World placement follows at once: the UI now lives in the camera's world units.
    float unitsPerCanvasUnit = 1.5f * 10.0f / 1080;
    // A canvas unit is 1.5 pixels, and 1080 pixels show 10 world units, so it measures about
    // 0.0139. The button's 200 units become about 2.78, counted from the camera's x of 3.
    EXPECT_NEAR(obj->position().x, 3 + 200 * unitsPerCanvasUnit, 1e-4);
    EXPECT_NEAR(obj->position().y, -2 - 100 * unitsPerCanvasUnit, 1e-4);
    h.step();
    auto camera = h.engine().screenRectOf(obj);
    ASSERT_TRUE(camera);
    EXPECT_NEAR(camera->x, overlay->x, 0.01);
    EXPECT_NEAR(camera->y, overlay->y, 0.01);
    EXPECT_NEAR(camera->w, overlay->w, 0.01);
    EXPECT_EQ(itemsOf(obj->getComponent<Image>())[0]->key, 0) << "drawn among world sprites";
    // `centre` was worked out in overlay mode and is reused unchanged, so a click that lands shows
    // that hit testing follows the drawing in both modes.
    click(h, centre);
    EXPECT_EQ(button->clickCount(), 1);
    EXPECT_EQ(EventSystem::raycast(centre).object, obj);

    cam->setPosition({-40, 7, -10});  // the canvas goes where the camera goes
    h.step();
    EXPECT_NEAR(h.engine().screenRectOf(obj)->x, overlay->x, 0.01);
    canvas->setRenderMode(RenderMode::ScreenSpaceOverlay);
    h.step();
    EXPECT_EQ(itemsOf(obj->getComponent<Image>())[0]->key, DrawLayer::kOverlayKey);
    click(h, centre);
    EXPECT_EQ(button->clickCount(), 2);
}

TEST(UiCanvasTest, ScalerFactors) {
    struct Case {
        ScaleMode mode;
        ScreenMatchMode match;
        float weight;
        Vec2 screen;
        float expected;
    };
    // The reference is 1280 x 720, so a 1920 x 720 screen gives 1.5 by width and 1 by height.
    // Weight 0 takes the width and 1 the height; 0.5 gives the geometric mean, sqrt(1.5 * 1) =
    // 1.2247, not the average 1.25. Expand takes the smaller ratio and Shrink the larger. At 2560
    // x 1440 both ratios are 2, so the weight makes no difference.
    const Case cases[] = {
        {ScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0, {1920, 1080}, 2},  // scaleFactor 2
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.3f, {2560, 1440}, 2},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, {1920, 720}, 1.5f},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 1, {1920, 720}, 1},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, {1920, 720}, std::sqrt(1.5f)},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, {1920, 720}, 1},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, {1920, 720}, 1.5f},
    };
    testsupport::HeadlessEngine h;
    auto* s = SceneObject::create("Canvas")->addComponent<CanvasScaler>();
    for (const Case& c : cases) {
        // One scaler serves all the cases, so each field a case depends on is set again.
        // `scaleFactor` stays at 2 in the ScaleWithScreenSize cases too, where results such as 1.5
        // show that it is ignored.
        s->uiScaleMode = c.mode;
        s->scaleFactor = 2;
        s->screenMatchMode = c.match;
        s->matchWidthOrHeight = c.weight;
        EXPECT_NEAR(s->computeScaleFactor(c.screen), c.expected, 1e-5) << c.screen.x << "x" << c.screen.y;
    }
    LogCapture log;
    // A zero width cannot be divided by. The mode is still ScaleWithScreenSize from the last case,
    // and the height alone would give 1080 / 720 = 1.5, so the 1 is a fallback and not one of the
    // ratios.
    s->referenceResolution = {0, 720};
    EXPECT_EQ(s->computeScaleFactor({1920, 1080}), 1.0f);
    EXPECT_TRUE(log.contains("reference resolution"));
}

TEST(UiCanvasTest, SortingOrdersOverlayAboveCameraCanvasesAndSprites) {
    testsupport::HeadlessEngine h;
    makeCamera({0, 0, -10}, 5);
    auto* sprite = SceneObject::create("Sprite")->addComponent<SpriteRenderer>();
    sprite->sprite = Texture::solid(720, 720, {1, 0, 0, 1});
    sprite->sortingOrder = 5;
    // Returns the image's object, not the canvas's, because draw items name the image component as
    // their owner and the ray cast reports the image's object.
    auto canvasWith = [](const char* name, RenderMode mode, int order) {
        SceneObject* o = SceneObject::create(name);
        auto* c = o->addComponent<Canvas>();
        c->renderMode = mode;
        c->sortingOrder = order;
        return makeImage(std::string(name) + " Image", o, {0, 0}, {200, 200});
    };
    // The canvases are created in another order than they must be drawn in, so creation order
    // cannot pass for sorting.
    SceneObject* high = canvasWith("High", RenderMode::ScreenSpaceOverlay, 10);
    SceneObject* low = canvasWith("Low", RenderMode::ScreenSpaceOverlay, -3);
    SceneObject* behind = canvasWith("Behind", RenderMode::ScreenSpaceCamera, 2);
    SceneObject* front = canvasWith("Front", RenderMode::ScreenSpaceCamera, 8);
    h.step();
    std::vector<const Component*> order;
    for (const auto& it : h.engine().lastDrawList().items())
        if (it.color.a > 0) order.push_back(it.owner);
    // Camera canvases and the sprite share one scale, 2 < 5 < 8. Overlay canvases come after all
    // of those and sort among themselves, so Low is drawn above Front although its -3 is the
    // lowest number here.
    std::vector<const Component*> expected{behind->getComponent<Image>(), sprite, front->getComponent<Image>(),
                                           low->getComponent<Image>(), high->getComponent<Image>()};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(EventSystem::raycast({640, 360}).object, high) << "the top of what is drawn is hit";
}

TEST(UiCanvasTest, ImagesOfHigherSortingOrderAreDrawnAndPickedAboveTheirCanvas) {
    testsupport::HeadlessEngine h;
    makeCamera({0, 0, -10}, 5);
    SceneObject* board = SceneObject::create("Board");
    board->addComponent<Canvas>()->renderMode = RenderMode::ScreenSpaceCamera;
    SceneObject* later = SceneObject::create("Later", board);
    later->addComponent<Canvas>()->sortingOrder = 5;  // nested without overrideSorting: no layer of its own
    // A held piece: an earlier sibling given a higher order, with a pick shape on it.
    SceneObject* held = makeImage("Held", board, {0, 0}, {200, 200});
    held->getComponent<Image>()->sortingOrder = 201;
    held->addComponent<BoxCollider2D>();
    // As the first child, Held would be drawn below Later and Map by hierarchy alone, so its place
    // on top can come from nothing but its sorting order.
    held->setSiblingIndex(0);
    SceneObject* map = makeImage("Map", board, {0, 0}, {400, 400});
    map->addComponent<BoxCollider2D>();
    // MapB has no collider, so it is drawn but cannot be the answer to the physics picks below.
    SceneObject* mapB = makeImage("MapB", later, {0, 0}, {400, 400});
    SceneObject* overlay = SceneObject::create("Overlay");
    // Order 1 is far below Held's 201, yet the button must still come last: an image's order
    // counts within its canvas and does not lift it over an overlay.
    overlay->addComponent<Canvas>()->sortingOrder = 1;
    SceneObject* button = makeImage("Button", overlay, {0, 0}, {50, 50});
    h.step();
    std::vector<const Component*> order;
    for (const auto& it : h.engine().lastDrawList().items())
        if (it.color.a > 0) order.push_back(it.owner);
    // Hierarchy: Held, Later (MapB), Map.
    std::vector<const Component*> expected{mapB->getComponent<Image>(), map->getComponent<Image>(),
                                           held->getComponent<Image>(), button->getComponent<Image>()};
    // MapB comes before Map because the nested canvas's 5 does not count; if it did, MapB would be
    // drawn above Map.
    EXPECT_EQ(order, expected) << "equal orders keep hierarchy order; a canvas of higher order stays above";
    EXPECT_EQ(Physics2D::overlapScreenPoint({640, 360})->object(), held) << "what is drawn on top is picked";
    held->getComponent<Image>()->sortingOrder = 0;
    h.step();
    // With equal orders the hierarchy decides again, and Map comes after Held.
    EXPECT_EQ(Physics2D::overlapScreenPoint({640, 360})->object(), map);
}

TEST(UiCanvasTest, MaskClipsDrawingAndHits) {
    testsupport::HeadlessEngine h;
    SceneObject* canvas = SceneObject::create("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* mask = SceneObject::create("Mask", canvas);
    mask->rect().sizeDelta = {200, 200};
    mask->addComponent<RectMask2D>();
    // Without a scaler a canvas unit is one pixel, so the image spans x from 690 to 890, while the
    // mask, centred on the 1280 x 720 screen, ends at 740.
    SceneObject* inner = makeImage("Inner", mask, {150, 0}, {200, 100});  // half outside, to the right
    inner->addComponent<Button>();
    h.step();
    auto items = itemsOf(inner->getComponent<Image>());
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(items[0]->hasClip);
    EXPECT_EQ(items[0]->clip, (Rect{540, 260, 200, 200}));
    // Both points lie on the image itself, 700 inside the mask and 780 beyond its edge at 740, so
    // the mask alone makes the difference.
    EXPECT_EQ(EventSystem::raycast({700, 360}).object, inner);
    EXPECT_FALSE(EventSystem::raycast({780, 360})) << "outside the mask";
}

TEST(UiCanvasTest, GroupAlphaMultipliesIntoEverythingBelow) {
    testsupport::HeadlessEngine h;
    SceneObject* canvas = SceneObject::create("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* outer = SceneObject::create("Outer", canvas);
    outer->addComponent<CanvasGroup>()->alpha = 0.5f;
    SceneObject* inner = SceneObject::create("Inner", outer);
    inner->addComponent<CanvasGroup>()->alpha = 0.5f;
    SceneObject* img = makeImage("Image", inner, {0, 0}, {10, 10});
    img->getComponent<Image>()->color = {1, 1, 1, 0.8f};
    h.step();
    // The groups and the image's own alpha multiply: 0.5 * 0.5 * 0.8 = 0.2.
    EXPECT_NEAR(itemsOf(img->getComponent<Image>())[0]->color.a, 0.2f, 1e-5);
    // Cuts off Outer but keeps the inner group's own alpha: 0.5 * 0.8 = 0.4.
    inner->getComponent<CanvasGroup>()->ignoreParentGroups = true;
    h.step();
    EXPECT_NEAR(itemsOf(img->getComponent<Image>())[0]->color.a, 0.4f, 1e-5);
}

TEST(UiCanvasTest, ImagesFillTheirRectangles) {
    testsupport::HeadlessEngine h;
    SceneObject* canvas = SceneObject::create("Canvas");
    canvas->addComponent<Canvas>();
    auto pic = Texture::solid(200, 100, Color::white());
    pic->setDensity(2);
    SceneObject* obj = makeImage("Image", canvas, {0, 0}, {10, 10});
    auto* image = obj->getComponent<Image>();
    image->sprite = pic;
    image->setNativeSize();
    // The native size is the pixel size divided by the density: 200 x 100 at density 2 gives 100 x
    // 50.
    EXPECT_EQ(obj->rectSize(), (Vec2{100, 50}));

    obj->setRectSize({100, 100});
    image->preserveAspect = true;
    h.step();
    auto items = itemsOf(image);
    ASSERT_EQ(items.size(), 1u);
    // Corner 0 is the bottom left and corner 1 the top left, with y counted down, so the
    // difference is the drawn height. A 2:1 picture in a 100 x 100 box keeps the full width and is
    // 50 high.
    EXPECT_NEAR(items[0]->quad[0].y - items[0]->quad[1].y, 50, 0.01) << "fitted inside, aspect kept";
    // The point is 40 above the middle: outside the drawn picture, which reaches 25, but inside
    // the rectangle, which reaches 50.
    EXPECT_EQ(EventSystem::raycast({640, 400}).object, obj) << "the whole rectangle catches the pointer";

    image->preserveAspect = false;
    image->type = ImageType::Filled;
    image->fillAmount = 0.25f;
    h.step();
    items = itemsOf(image);
    ASSERT_EQ(items.size(), 1u);
    // A quarter of the 100 wide box is drawn, and the picture coordinates end at 0.25 as well: the
    // picture is cut off, not squeezed into the smaller quad.
    EXPECT_NEAR(items[0]->quad[3].x - items[0]->quad[0].x, 25, 0.01);
    EXPECT_NEAR(items[0]->uv[3].x, 0.25f, 1e-5);

    image->type = ImageType::Sliced;
    image->slice = {10, 10, 10, 10};
    obj->setRectSize({300, 30});  // taller insets than the rectangle: they shrink evenly
    h.step();
    items = itemsOf(image);
    // Three columns by three rows: four corners, four edges and the middle.
    EXPECT_EQ(items.size(), 9u);
    float height = 0;
    // Adds up the left column, meaning the pieces with the same left x as the first item. A gap
    // between them would make the sum less than the rectangle's 30 and an overlap would make it
    // more.
    for (auto* it : items)
        if (it->quad[0].x == items[0]->quad[0].x) height += it->quad[0].y - it->quad[1].y;
    EXPECT_NEAR(height, 30, 0.01);
    EXPECT_NEAR(items[0]->quad[3].x - items[0]->quad[0].x, 10, 0.01) << "corner keeps its width";
}

// A cover image shows the middle of its picture, cut to its rectangle's shape. One that holds the
// whole screen may hand the renderer the whole picture with the cut parts off the screen (so a
// window draws it from its half-size file): either way the screen shows the same part of the
// picture at the same place, and nothing of it outside its rectangle.
TEST(UiCanvasTest, ACoverImageShowsTheMiddleOfItsPictureAndNothingOutsideItsRectangle) {
    testsupport::HeadlessEngine h;  // 1280 x 720
    SceneObject* canvas = SceneObject::create("Canvas");
    canvas->addComponent<Canvas>();
    struct Case {
        const char* what;
        RectData rect;
        float aspect;  // the picture's
        bool whole;    // the whole picture handed over, cut by the screen's edges
    };
    // Fields of `RectData` that a case does not name keep their defaults. Anchors from {0, 0} to
    // {1, 1} with a zero `sizeDelta` stretch the image over the whole canvas.
    const Case cases[] = {
        {"a small box, the picture wider", {.sizeDelta = {100, 100}}, 3.0f, false},
        {"a small box, the picture taller", {.anchoredPosition = {200, -50}, .sizeDelta = {100, 100}}, 0.5f, false},
        {"the whole screen, the picture wider",
         {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}},
         3.0f,
         true},
        {"the whole screen, the picture taller",
         {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}},
         0.5f,
         true},
        {"larger than the screen", {.sizeDelta = {1500, 900}}, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* obj = SceneObject::createRect("Cover", canvas, c.rect);
        auto* image = obj->addComponent<Image>();
        // `aspect` is width over height, with the height fixed at 300: 3.0 makes a 900 x 300
        // picture and 0.5 one of 150 x 300.
        image->sprite = Texture::solid(static_cast<int>(300 * c.aspect), 300, Color::white());
        image->cover = true;
        h.step();
        auto items = itemsOf(image);
        ASSERT_EQ(items.size(), 1u);
        const DrawItem& it = *items[0];
        Rect quad = boundsOf(it.quad, 4);
        Rect box = *Engine::instance()->screenRectOf(obj);
        // The whole picture was handed over if the quad's picture coordinates span the full 0 to 1
        // both across and down; a cut one falls short in at least one direction.
        EXPECT_EQ(it.uv[3].x - it.uv[0].x > 0.999f && it.uv[0].y - it.uv[1].y > 0.999f, c.whole);
        // On the screen the picture covers exactly the rectangle's part of it.
        auto onScreen = [](const Rect& r) {
            // Cuts a rectangle to the 1280 x 720 screen. The 1500 x 900 box starts at x = -110 and
            // ends at 1390, which leaves 0 to 1280.
            float x0 = std::max(r.x, 0.0f), y0 = std::max(r.y, 0.0f);
            return Rect{x0, y0, std::min(r.x + r.w, 1280.0f) - x0, std::min(r.y + r.h, 720.0f) - y0};
        };
        Rect shown = onScreen(quad), want = onScreen(box);
        EXPECT_NEAR(shown.x, want.x, 0.01f);
        EXPECT_NEAR(shown.y, want.y, 0.01f);
        EXPECT_NEAR(shown.w, want.w, 0.01f);
        EXPECT_NEAR(shown.h, want.h, 0.01f);
        // These give the picture coordinate drawn at a screen position, by linear interpolation
        // across the quad. That lets one check serve both a cut quad and one reaching past the
        // screen.
        auto uAt = [&](float x) { return it.uv[0].x + (x - quad.x) / quad.w * (it.uv[3].x - it.uv[0].x); };
        auto vAt = [&](float y) { return it.uv[1].y + (y - quad.y) / quad.h * (it.uv[0].y - it.uv[1].y); };
        // The rectangle's shape cut from the middle of the picture.
        float boxAspect = box.w / box.h;
        // The fraction of the picture that stays visible each way; one of the two is 1. A square
        // box with a 3:1 picture shows 1/3 of its width, so u runs from 1/3 to 2/3 and v from 0 to
        // 1. The 1500 x 900 box with a square picture shows 0.6 of its height, from 0.2 to 0.8.
        float uShown = std::min(1.0f, boxAspect / c.aspect), vShown = std::min(1.0f, c.aspect / boxAspect);
        EXPECT_NEAR(uAt(box.x), (1 - uShown) / 2, 1e-3);
        EXPECT_NEAR(uAt(box.x + box.w), (1 + uShown) / 2, 1e-3);
        EXPECT_NEAR(vAt(box.y), (1 - vShown) / 2, 1e-3);
        EXPECT_NEAR(vAt(box.y + box.h), (1 + vShown) / 2, 1e-3);
        // Takes this case's image away and runs a frame without it, so the next case starts with
        // an empty canvas.
        SceneObject::destroy(obj);
        h.step();
    }
}
