/*
 * Places root canvases and opens their draw layers. While enabled, a canvas has layoutPhase()
 * registered in the Layout phase; a root re-places itself there with refresh(), then lays out its
 * subtree. Drawing enters through pushDrawLayer(), which refreshes a root again and takes its
 * mapping from worldToDraw(). Whether a canvas is a root is worked out from its parents at each
 * call, not stored.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Frame.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiLayout.h"

namespace eng {

ENG_REGISTER_COMPONENT(Canvas);

namespace {
RenderMode parseRenderMode(const std::string& s, RenderMode fallback) {
    if (s == "overlay" || s == "ScreenSpaceOverlay" || s == "0") return RenderMode::ScreenSpaceOverlay;
    if (s == "camera" || s == "ScreenSpaceCamera" || s == "1") return RenderMode::ScreenSpaceCamera;
    return fallback;
}
}  // namespace

void Canvas::reflect(Fields& f) {
    Component::reflect(f);
    std::string mode = renderMode == RenderMode::ScreenSpaceCamera ? "camera" : "overlay";
    f.field("renderMode", mode);
    // Only a read converts the text back; an unknown word keeps the current mode.
    if (f.mode() == Fields::Mode::Read) renderMode = parseRenderMode(mode, renderMode);
    f.field("sortingOrder", sortingOrder).field("worldCamera", worldCamera).field("planeDistance", planeDistance);
    f.field("overrideSorting", overrideSorting);
}

void Canvas::onEnable() {
    // A nonzero layoutSystem_ means already registered, so enabling again adds no second system.
    // The lambda holds this, which is why onDisable() must remove it.
    if (Frame* e = Frame::current(); e && !layoutSystem_)
        layoutSystem_ = e->addSystem(Phase::Layout, [this] { layoutPhase(); });
    refresh();
}

void Canvas::onDisable() {
    if (Frame* e = Frame::current(); e && layoutSystem_) e->removeSystem(layoutSystem_);
    layoutSystem_ = 0;
}

void Canvas::layoutPhase() {
    if (!isActiveAndEnabled() || !isRootCanvas()) return;
    refresh();
    UiLayout::layoutTree(object());
    if (!EventSystem::current() && !object()->isDestroyed()) {
        SceneObject* es = SceneObject::create("EventSystem");
        if (es) {
            es->addComponent<EventSystem>();
            // A kept canvas outlives scene changes, so the event system made for it is kept too.
            if (object()->isKept()) es->dontDestroyOnLoad();
        }
    }
}

// One canvas per object counts (the first); called for every graphic each frame, so no lists.
namespace {
// A disabled canvas counts as none, so one below it can become a root.
Canvas* canvasOn(const SceneObject* o) {
    Canvas* c = o->getComponent<Canvas>();
    return c && c->enabled() ? c : nullptr;
}
}  // namespace

bool Canvas::isRootCanvas() const {
    for (SceneObject* p = object()->parent(); p; p = p->parent())
        if (canvasOn(p)) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (SceneObject* p = object()->parent(); p; p = p->parent())
        if (Canvas* c = canvasOn(p)) root = c;
    return root;
}

Canvas* Canvas::rootOf(const SceneObject* obj) {
    Canvas* root = nullptr;
    for (const SceneObject* p = obj; p; p = p->parent())
        if (Canvas* c = canvasOn(p)) root = c;
    return root;
}

float Canvas::scaleFactor() const {
    if (auto* s = getComponent<CanvasScaler>(); s && s->enabled()) return s->computeScaleFactor(Screen::size());
    return 1.0f;
}

Camera* Canvas::camera() const {
    if (renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
    if (worldCamera && worldCamera->isActiveAndEnabled()) return worldCamera;
    return Camera::main();
}

Affine Canvas::worldToDraw() const {
    if (Camera* cam = camera()) return cam->worldToDraw();
    // Overlay: world units are screen pixels, y up from the bottom.
    return Affine{1, 0, 0, -1, 0, Screen::size().y};
}

void Canvas::refresh() {
    if (!object() || !isRootCanvas()) return;
    Vec2 screen = Screen::size();
    float k = scaleFactor();
    SceneObject* o = object();
    RectData& r = o->rect();
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = {0, 0};
    r.sizeDelta = screen / k;
    Vec3 pos{screen.x / 2, screen.y / 2, 0};
    float worldScale = k;
    if (Camera* cam = camera()) {
        Vec3 cp = cam->object()->position();
        pos = {cp.x, cp.y, cp.z + planeDistance};
        float ppu = cam->pixelsPerUnit();
        worldScale = k / (ppu > 0 ? ppu : 1.0f);
    }
    o->setPosition(pos);
    o->setRotation(0);
    // The parent's scale is divided out to reach the wanted world scale: 2 under a parent at 4
    // gives a local 0.5. A parent scale near zero is ignored, which avoids dividing by zero.
    Vec3 ps = o->parent() ? o->parent()->lossyScale() : Vec3{1, 1, 1};
    auto div = [](float a, float b) { return std::fabs(b) < 1e-9f ? a : a / b; };
    o->setLocalScale({div(worldScale, ps.x), div(worldScale, ps.y), 1});
}

void Canvas::setRenderMode(RenderMode mode) {
    renderMode = mode;
    refresh();
}

bool Canvas::pushDrawLayer(DrawLayer& layer) {
    if (isRootCanvas()) {
        refresh();
        bool cam = camera() != nullptr;
        // Follows the camera found now, not renderMode: camera mode without a camera draws as
        // overlay.
        layer.key = cam ? 0 : DrawLayer::kOverlayKey;
        layer.order = sortingOrder;
        layer.worldToDraw = worldToDraw();
        // Clip, alpha and flags of groups and masks above stay in force (draw-space values).
        layer.canvasObject = object();
        return true;
    }
    if (!overrideSorting) return false;
    // Key and mapping stay as inherited; a nested canvas changes only the order and the canvas
    // object.
    layer.order = sortingOrder;
    layer.canvasObject = object();
    return true;
}

}  // namespace eng
