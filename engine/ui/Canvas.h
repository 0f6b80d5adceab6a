#pragma once
// The root of a UI: places its object so that the UI rectangles below it land on the screen, and
// opens the draw layer they are drawn in.
//
// A root canvas (no canvas above it) owns its object's transform and rectangle:
//   overlay  world units are screen pixels: the canvas rect is screen size / scale factor, centred
//            at (w/2, h/2) with world scale = scale factor; drawn above every camera (layer key
//            DrawLayer::kOverlayKey, order sortingOrder).
//   camera   the same rect placed in the camera's world units in front of it: centred on the camera,
//            world scale = the camera's world units per pixel × scale factor, so a point of the UI
//            lands on the same screen pixel as in overlay mode; drawn among world sprites
//            (key 0, order sortingOrder). Without a camera it behaves as overlay.
// The scale factor comes from a CanvasScaler on the same object (1 without one).
// Placement is refreshed when the canvas becomes enabled, when setRenderMode() is called and in
// every Layout phase (screen size, camera and field changes show there), after which the canvas
// lays out its subtree (layout groups, size fitters; see UiLayout.h).
//
// A nested canvas leaves its transform alone; with overrideSorting it opens a layer of its own
// order (pop-up lists drawn above their canvas).
//
// The first root canvas to lay out in a scene without an EventSystem creates one (an object named
// "EventSystem" at the root), so a scene file need not list it.
#include "engine/core/Component.h"

namespace eng {

class Camera;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

class Canvas : public Component {
    ENG_COMPONENT(Canvas)
public:
    // File values: "overlay" / "camera" (also "ScreenSpaceOverlay" / "ScreenSpaceCamera", 0 / 1).
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    Camera* worldCamera = nullptr;  // camera mode: null uses the main camera
    float planeDistance = 100;      // camera mode: z in front of the camera (nothing sorts by z)
    bool overrideSorting = false;   // nested canvases only

    void reflect(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
    bool pushDrawLayer(DrawLayer& layer) override;

    // Switches the mode and re-places the canvas at once (children's world positions follow).
    void setRenderMode(RenderMode mode);
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // The root canvas above (or on) obj; null when none.
    static Canvas* rootOf(const SceneObject* obj);
    float scaleFactor() const;
    // The camera a camera-mode canvas draws through now (null: overlay placement).
    Camera* camera() const;
    // World units of this canvas's objects -> draw space (pixels, top-left origin, y down), now.
    Affine worldToDraw() const;
    // Re-places a root canvas for the current screen, camera and scale factor.
    void refresh();

private:
    void layoutPhase();
    int layoutSystem_ = 0;
};

}  // namespace eng
