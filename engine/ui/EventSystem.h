#pragma once
// UI event dispatch: one pointer, hit-tested against what the child saw (the last frame's draw
// list), turned into pointer events for the handler components of PointerEvents.h.
//
// Runs in the PreUpdate phase, before any update(). The pointer is the first touch, or the mouse's
// left button while no finger is down; a gesture follows its finger until that finger lifts (other
// fingers are ignored meanwhile).
// Hit test: the draw items in reverse draw order that are raycast targets of live, enabled
// Graphics, on layers that block raycasts, containing the point in their quad and in their clip.
// The first such item is the hit. A hit on a non-interactable layer (CanvasGroup) catches the
// pointer but delivers no events.
// Per gesture (frame by frame):
//   press     pointer-down to the first handler above the hit; the press receiver is that object,
//             else the first click handler above the hit; the drag receiver is the first drag
//             handler above the hit (it gets initialize-potential-drag now)
//   moving    once the pointer is more than dragThreshold pixels from the press position (and
//             there is a drag receiver): begin-drag, then drag every frame the pointer moves; a
//             press receiver other than the drag receiver gets pointer-up at once, and the gesture
//             can no longer click
//   release   pointer-up to the press receiver; a click when the release hit's click handler is
//             the press receiver and no drag began; after a drag, drop to the drop handler above
//             the release hit, then end-drag to the drag receiver. A cancelled touch sends up and
//             end-drag only.
// Wheel: in a frame the mouse wheel turned, a scroll event (PointerEventData::scrollDelta) to the
// first scroll handler above the UI object under the mouse, whether or not a button is held.
// Enter / exit: to each object of the hovered chain (hit to root) that the pointer enters or
// leaves; the mouse hovers whenever it is present, a finger only while it is down.
//
// One EventSystem per scene: if none exists when a root canvas first lays out, that canvas creates
// one (Canvas.h). With several, the first enabled one dispatches.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

struct UiHit {
    SceneObject* object = nullptr;  // the hit graphic's object (null: nothing)
    Component* graphic = nullptr;
    SceneObject* canvasObject = nullptr;
    bool interactable = true;
    explicit operator bool() const { return object != nullptr; }
};

class EventSystem : public Component {
    ENG_COMPONENT(EventSystem)
public:
    float dragThreshold = 10;  // pixels

    void reflect(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    static EventSystem* current();
    // The top UI item under a screen point (pixels, origin bottom-left, y up) in the last frame.
    static UiHit raycast(Vec2 screen);
    // The top UI item under the point among those drawn after everything `below` and its subtree
    // drew in the last frame (all items when it drew nothing): what covers it there.
    static UiHit raycastAbove(Vec2 screen, const SceneObject* below);
    // Every UI item under the point, topmost first.
    static std::vector<UiHit> raycastAll(Vec2 screen);
    // Whether the pointer (a touch's finger id, or -1 for the mouse) is over a UI item now.
    static bool isPointerOverUI(int pointerId = -1);
    // Whether the gesture of this pointer began on a UI item (false when it is not down). Touch
    // handling outside the UI asks this to leave such touches alone, as the UI leaves touches that
    // began elsewhere.
    static bool gestureStartedOnUI(int pointerId = -1);

    // The pointer's current gesture (null while no pointer is down).
    const PointerEventData* currentGesture() const { return active_ ? &data_ : nullptr; }
    bool isDragging() const { return active_ && data_.dragging; }

    // Dispatch helpers: the first object from `from` to the root with an active, enabled component
    // that takes `type`; and the delivery of one event to every such component of `target` (but
    // `skip`: a component reporting its own gesture to its neighbours).
    static SceneObject* findHandler(SceneObject* from, UiEventType type);
    static bool execute(SceneObject* target, UiEventType type, PointerEventData& data, const Component* skip = nullptr);

    // One frame of dispatch (the PreUpdate system calls it).
    void process();

private:
    // References that outlive the frame: they read as null once their object is destroyed.
    using Ref = Weak<SceneObject>;
    static Ref ref(SceneObject* o) { return Ref(o); }
    void validateRefs();
    SceneObject* get(const Ref& r) const;
    void updateHover(SceneObject* target);
    void press(Vec2 pos, const UiHit& hit);
    void move(Vec2 pos, const UiHit& hit);
    void release(Vec2 pos, const UiHit& hit, bool cancelled);
    void refresh(Vec2 pos, const UiHit& hit);
    void scroll();

    int system_ = 0;
    bool active_ = false;  // a pointer is down
    int pointerId_ = -1;
    bool onUI_ = false;  // the gesture began on a UI hit
    bool interactableGesture_ = true;
    Vec2 lastPos_;
    PointerEventData data_;
    Ref press_, rawPress_, drag_;
    std::vector<Ref> hovered_;  // hit first, then its ancestors
};

}  // namespace eng
