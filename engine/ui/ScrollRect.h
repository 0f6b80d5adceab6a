#pragma once
// A scroll view: dragging anywhere over it (unless something below takes the drag) moves
// `content` inside `viewport` (null: this object).
//
// Units: the content moves in its parent's local units (its anchored position; its local position
// when it is not a UI child of a UI parent). A drag moves the content with the finger from the
// point where it crossed the drag threshold (the first dragThreshold pixels are not made up, all
// movement after them is, even when the first frame of the drag is far past it).
// Axes: horizontal and vertical may be switched off at any time; movement along a switched-off
// axis stops at once (also inertia and the elastic return), and an axis switched on in the middle
// of a drag picks up from where the content and the finger were at the drag event before, without a
// jump.
// Edges (computed from the content's and viewport's rectangles; a content smaller than the
// viewport is held where its pivot puts it):
//   unrestricted  no edges
//   elastic       dragged past an edge, the content follows ever less (rubber band); released past
//                 it, it springs back in about `elasticity` seconds
//   clamped       the content never leaves the edges
// Inertia: after a release the content keeps the drag's speed, multiplied by decelerationRate
// every second, until it falls under 1 unit per second. A new press stops it.
// Wheel: each notch over the view moves the content by scrollSensitivity screen pixels along the
// scrolled axis (a view that scrolls only sideways takes the usual up/down wheel as left/right),
// eased over a few frames and never past an edge. Notches less than kWheelGestureGap seconds apart
// form one gesture, which the view reports to the other drag handlers of its object (an event
// trigger playing a scroll sound) as a drag: begin-drag at the first notch, drag in each frame the
// content moved, end-drag once it has come to rest after the last notch. A press ends it at once.
// Motion runs in lateUpdate() with the frame's unscaled time, after laying out the content's
// subtree (so the edges see the content's size of this frame). onValueChanged(normalizedPosition)
// is called in lateUpdate() of every frame the content or the bounds moved.
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace eng {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
    ENG_COMPONENT(ScrollRect)
public:
    SceneObject* content = nullptr;
    SceneObject* viewport = nullptr;
    bool horizontal = true;
    bool vertical = true;
    // File values: "unrestricted" / "elastic" / "clamped".
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 120;                    // screen pixels per wheel notch
    static constexpr double kWheelGestureGap = 0.25;  // seconds
    UiEvent<Vec2> onValueChanged;

    void reflect(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

    void onInitializePotentialDrag(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    void onScroll(PointerEventData& e) override;

    bool isDragging() const { return dragging_; }
    bool isWheelScrolling() const { return wheel_; }
    Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 v) { velocity_ = v; }
    void stopMovement() { velocity_ = {0, 0}; }

    // 0..1 per axis: x 0 shows the content's left edge, y 0 its bottom edge.
    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setHorizontalNormalizedPosition(float v) { setNormalized(0, v); }
    void setVerticalNormalizedPosition(float v) { setNormalized(1, v); }

    // Scrolls by the least that brings a screen rectangle (pixels, origin bottom-left, y up) inside
    // the part of the viewport on screen, eased and reported to the neighbours as one wheel turn (keyboard focus on a
    // card of a strip). Nothing moves when it is inside already or the view cannot scroll.
    void scrollToShow(Rect screen);

    // The content's position in its parent's local units (anchored position).
    Vec2 contentPosition() const;
    // Rectangles of the viewport and of the content (as the edges see it) in the content parent's units.
    Rect viewBounds() const;
    Rect contentBounds() const;

private:
    SceneObject* viewObject() const;
    bool axisOn(int axis) const { return axis == 0 ? horizontal : vertical; }
    bool cursorOf(Vec2 screen, Vec2& local) const;
    void setPositionRaw(Vec2 p);
    // Moves the content, leaving switched-off axes where they are.
    void setContentPosition(Vec2 p);
    Vec2 calculateOffset(Vec2 delta) const;
    void setNormalized(int axis, float value);
    void wheelStep(float dt);
    void endWheel();
    void tellNeighbours(UiEventType type);

    bool dragging_ = false;
    bool axisWasOn_[2] = {true, true};
    Vec2 pointerStart_, contentStart_, lastCursor_;
    Vec2 velocity_;
    Vec2 prevPosition_;
    Rect prevView_, prevContent_;
    bool havePrev_ = false;
    // The wheel gesture: where the content is heading, and when the last notch came (unscaled).
    bool wheel_ = false;
    Vec2 wheelTarget_;
    double wheelLast_ = 0;
    PointerEventData wheelData_;
};

}  // namespace eng
