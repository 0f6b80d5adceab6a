/*
 * Moves a content object behind a view rectangle in answer to drags, wheel notches, inertia and an
 * edge spring. Drag handlers write the position at once, while the wheel handler only stores a
 * target that lateUpdate eases towards. lateUpdate also turns drag movement into velocity, runs
 * spring and inertia when no gesture is active, and raises the change event last. Positions and
 * bounds share the space of the content's parent, so they can be subtracted directly. Edge
 * handling goes through calculateOffset, which says how far a proposed move would miss the edges.
 * A drag and a wheel gesture exclude each other: notches are ignored during a drag, and a drag
 * ends the wheel gesture first.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Frame.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiLayout.h"

namespace eng {

ENG_REGISTER_COMPONENT(ScrollRect);

namespace {

// Returns a reference so that the per-axis loops can write through it; axis 0 is x, any other
// value is y.
float& at(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float minOf(const Rect& r, int axis) { return axis == 0 ? r.x : r.y; }
float maxOf(const Rect& r, int axis) { return axis == 0 ? r.x + r.w : r.y + r.h; }
float sizeOf(const Rect& r, int axis) { return axis == 0 ? r.w : r.h; }

// How far a content dragged `over` units past an edge of a `viewSize` view is drawn past it.
float rubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    // Grows with the overshoot but stays below viewSize however far the drag goes, and keeps the
    // sign of `over`.
    return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// Critically damped spring towards target (the usual smooth-damp form).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps the division below defined when the elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) by a fraction that stays between 0 and 1 for any positive step, so a
    // long frame does not make the spring blow up.
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step reached or passed the target from either side. Going from 0 to 10, a
    // result of 10.3 becomes 10 and the speed is dropped, so the spring never swings through the
    // edge.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

bool finiteVec(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

void ScrollRect::reflect(Fields& f) {
    Component::reflect(f);
    f.field("content", content).field("viewport", viewport).field("horizontal", horizontal).field("vertical", vertical);
    std::string mt = movementType == MovementType::Unrestricted ? "unrestricted"
                     : movementType == MovementType::Clamped    ? "clamped"
                                                                : "elastic";
    f.field("movementType", mt);
    // A word that matches none of these spellings leaves movementType as it was.
    if (f.mode() == Fields::Mode::Read) {
        if (mt == "unrestricted" || mt == "Unrestricted")
            movementType = MovementType::Unrestricted;
        else if (mt == "clamped" || mt == "Clamped")
            movementType = MovementType::Clamped;
        else if (mt == "elastic" || mt == "Elastic")
            movementType = MovementType::Elastic;
    }
    f.field("elasticity", elasticity).field("inertia", inertia).field("decelerationRate", decelerationRate);
    f.field("scrollSensitivity", scrollSensitivity);
}

// The next lateUpdate then records a fresh baseline instead of reporting a change against
// positions from before the switch-off.
void ScrollRect::onEnable() { havePrev_ = false; }

void ScrollRect::onDisable() {
    dragging_ = false;
    velocity_ = {0, 0};
    wheel_ = false;
}

SceneObject* ScrollRect::viewObject() const { return viewport ? viewport : object(); }

Vec2 ScrollRect::contentPosition() const {
    if (!content) return {0, 0};
    // The condition must stay the same as in setPositionRaw, or a position read in one kind of
    // coordinates would be written back in the other.
    if (content->hasRect() && content->parent() && content->parent()->hasRect()) return content->anchoredPosition();
    return content->localPosition().xy();
}

void ScrollRect::setPositionRaw(Vec2 p) {
    // Every move of the content passes here, so a NaN or infinite result is dropped and the
    // content keeps its last good place.
    if (!content || !finiteVec(p)) return;
    if (content->hasRect() && content->parent() && content->parent()->hasRect()) {
        content->setAnchoredPosition(p);
    } else {
        Vec3 lp = content->localPosition();
        content->setLocalPosition({p.x, p.y, lp.z});
    }
}

void ScrollRect::setContentPosition(Vec2 p) {
    Vec2 cur = contentPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (!(p == cur)) setPositionRaw(p);
}

Rect ScrollRect::viewBounds() const {
    if (!content) return {};
    const SceneObject* space = content->parent();
    SceneObject* v = viewObject();
    if (!v->hasRect()) return {};
    return UiGeometry::rectIn(v, space);
}

Rect ScrollRect::contentBounds() const {
    if (!content || !content->hasRect()) return {};
    Rect vb = viewBounds();
    Rect cb = UiGeometry::rectIn(content, content->parent());
    // A content smaller than the view counts as view-sized, held where its pivot puts it.
    Vec2 pivot = content->rect().pivot;
    for (int axis = 0; axis < 2; ++axis) {
        float excess = sizeOf(vb, axis) - sizeOf(cb, axis);
        if (excess <= 0) continue;
        // Widens the box around the pivot point, which keeps its place. In a view 0..300, a
        // content 200..300 with pivot 1 has excess 200 and centre 250 - 200 * 0.5 = 150, so it
        // counts as 0..300 and no edge pulls it.
        float centre = (axis == 0 ? cb.x + cb.w / 2 : cb.y + cb.h / 2) - excess * (at(pivot, axis) - 0.5f);
        float size = sizeOf(vb, axis);
        if (axis == 0)
            cb.x = centre - size / 2, cb.w = size;
        else
            cb.y = centre - size / 2, cb.h = size;
    }
    return cb;
}

// Returns the correction to add after moving the content by `delta`, zero on an axis that needs
// none. For a view 0..300 and a content 0..500, a delta of +20 in x opens a gap on the left and
// gives -20; a delta of -220 leaves the right edge at 280 and gives +20.
Vec2 ScrollRect::calculateOffset(Vec2 delta) const {
    Vec2 offset{0, 0};
    if (movementType == MovementType::Unrestricted || !content) return offset;
    Rect vb = viewBounds(), cb = contentBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if (!axisOn(axis)) continue;
        float mn = minOf(cb, axis) + at(delta, axis), mx = maxOf(cb, axis) + at(delta, axis);
        float minOffset = minOf(vb, axis) - mn, maxOffset = maxOf(vb, axis) - mx;
        // x: the left edge comes first; y: the top edge (content is read from its top).
        if (axis == 0) {
            if (minOffset < -0.001f)
                at(offset, 0) = minOffset;
            else if (maxOffset > 0.001f)
                at(offset, 0) = maxOffset;
        } else {
            if (maxOffset > 0.001f)
                at(offset, 1) = maxOffset;
            else if (minOffset < -0.001f)
                at(offset, 1) = minOffset;
        }
    }
    return offset;
}

bool ScrollRect::cursorOf(Vec2 screen, Vec2& local) const {
    if (!content) return false;
    const SceneObject* space = content->parent() ? content->parent() : content;
    // The result is in the units of contentPosition, so differences between two cursors can be
    // added to it. Callers must give up on false, as `local` is then not usable.
    return UiGeometry::screenToLocal(space, screen, local) && finiteVec(local);
}

void ScrollRect::onInitializePotentialDrag(PointerEventData&) {
    // Ending the gesture leaves the content where the easing has brought it; the rest of the way
    // to wheelTarget_ is abandoned.
    velocity_ = {0, 0};
    endWheel();
}

void ScrollRect::tellNeighbours(UiEventType type) {
    // wheelData_ is a copy made at the first notch, so the mouse position has to be refreshed for
    // each report.
    wheelData_.position = Input::mousePosition();
    EventSystem::execute(object(), type, wheelData_, this);
}

void ScrollRect::endWheel() {
    if (!wheel_) return;
    // Cleared before the report, so a handler that calls back into this view finds the gesture
    // over and cannot end it twice.
    wheel_ = false;
    wheelData_.dragging = false;
    tellNeighbours(UiEventType::EndDrag);
}

void ScrollRect::onScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content || dragging_) return;
    // A loop that slept through the pause may not have ended the last gesture yet.
    if (wheel_ && Time::unscaledTime() - wheelLast_ >= kWheelGestureGap) endWheel();
    float s = std::isfinite(scrollSensitivity) ? scrollSensitivity : 0.0f;
    // Screen pixels of movement: the wheel turned up (away) shows what is above or to the left.
    Vec2 px{0, 0};
    // With sensitivity 120, one notch up gives y = -120: the content moves down and uncovers what
    // is above. In a view that scrolls only sideways the same notch gives x = +120 and uncovers
    // the left.
    if (vertical) px.y = -e.scrollDelta.y * s;
    if (horizontal) px.x = !vertical && e.scrollDelta.x == 0 ? e.scrollDelta.y * s : -e.scrollDelta.x * s;
    if (px == Vec2{0, 0}) return;
    Vec2 a, b;
    // Converting two points and subtracting turns a pixel distance into content units; where one
    // unit covers 2 pixels, 120 pixels become 60 units.
    if (!cursorOf(e.position, a) || !cursorOf(e.position + px, b)) return;
    // Counting from the pending target lets quick notches add up even though the content has not
    // yet caught up with the first.
    Vec2 from = wheel_ ? wheelTarget_ : contentPosition();
    Vec2 target = from + (b - a);
    // calculateOffset expects a move relative to the current position, hence the subtraction.
    // Elastic views are held to the edges here too, without a rubber band.
    if (movementType != MovementType::Unrestricted) target += calculateOffset(target - contentPosition());
    // Old inertia would otherwise resume when the gesture ends.
    velocity_ = {0, 0};
    wheelTarget_ = target;
    wheelLast_ = Time::unscaledTime();
    if (!wheel_) {
        wheel_ = true;
        wheelData_ = e;
        wheelData_.pressPosition = e.position;
        wheelData_.dragging = true;
        tellNeighbours(UiEventType::BeginDrag);
    }
    wheelData_.scrollDelta = e.scrollDelta;
}

void ScrollRect::scrollToShow(Rect r) {
    Frame* f = Frame::current();
    if (!f || !content || !isActiveAndEnabled()) return;
    auto shown = f->screenRectOf(viewObject());  // top-left origin, y down
    if (!shown || shown->w <= 0 || shown->h <= 0) return;
    // The part of the viewport on screen (a strip's viewport may be wider than the window).
    Vec2 scr = Screen::size();
    float x0 = std::max(shown->x, 0.0f), x1 = std::min(shown->x + shown->w, scr.x);
    float y0 = std::max(shown->y, 0.0f), y1 = std::min(shown->y + shown->h, scr.y);
    if (x1 <= x0 || y1 <= y0) return;
    // Flips to the bottom-left origin that `r` uses: on a screen 1080 high, a lower border at y1 =
    // 1000 becomes y = 80.
    Rect view{x0, scr.y - y1, x1 - x0, y1 - y0};
    // Content movement in screen pixels that brings [lo, hi] inside [vlo, vhi] (a wider one: its start).
    auto need = [](float lo, float hi, float vlo, float vhi) {
        // For a view 0..800, a card at 700..900 needs 800 - 900 = -100, so the content moves left
        // by 100; a card already inside needs 0.
        if (hi - lo > vhi - vlo || lo < vlo) return vlo - lo;
        if (hi > vhi) return vhi - hi;
        return 0.0f;
    };
    Vec2 px{horizontal ? need(r.x, r.x + r.w, view.x, view.x + view.w) : 0.0f,
            vertical ? need(r.y, r.y + r.h, view.y, view.y + view.h) : 0.0f};
    if (px == Vec2{0, 0}) return;
    // The fallback only keeps the division defined. With a sensitivity of 0, onScroll still
    // multiplies by 0 and nothing moves.
    float s = std::isfinite(scrollSensitivity) && scrollSensitivity > 0 ? scrollSensitivity : 120.0f;
    PointerEventData e;
    e.position = view.center();
    e.scrollDelta = {-px.x / s, -px.y / s};  // onScroll moves the content by -delta * sensitivity
    onScroll(e);
}

void ScrollRect::wheelStep(float dt) {
    // Full frame rate to the end of the gesture, so it ends on time even while nothing moves.
    if (Frame* f = Frame::current()) f->stayAwake();
    Vec2 pos = contentPosition();
    // The content may have changed size since the notch: the target stays inside the edges.
    if (movementType != MovementType::Unrestricted) wheelTarget_ += calculateOffset(wheelTarget_ - pos);
    // Covers a share of the remaining way that depends on elapsed time, not on the frame count:
    // about 28% in a frame of 1/60 s, and two half frames cover as much as one whole.
    Vec2 next = pos + (wheelTarget_ - pos) * (1 - std::exp(-dt / 0.05f));
    // The easing alone only creeps closer, so the last half unit is jumped to let the gesture come
    // to rest.
    if ((wheelTarget_ - next).length() < 0.5f) next = wheelTarget_;
    setContentPosition(next);
    // Read back because a switched-off axis does not follow `next`.
    Vec2 now = contentPosition();
    if (!(now == pos)) {
        wheelData_.delta = now - pos;
        tellNeighbours(UiEventType::Drag);
    }
    // With both axes off the target cannot be reached, so this counts as resting and the gesture
    // can still end.
    bool resting = now == wheelTarget_ || (!horizontal && !vertical);
    if (resting && Time::unscaledTime() - wheelLast_ >= kWheelGestureGap) endWheel();
}

void ScrollRect::onBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    // Must come before contentStart_ is read and dragging_ is set, so that the wheel no longer
    // moves the content under the drag.
    endWheel();
    // The drag counts from where the pointer crossed the threshold: a fast flick that is far past
    // it in its first frame still moves the content by all of that.
    Vec2 from = e.position;
    if (EventSystem* es = EventSystem::current(); es && e.useDragThreshold) {
        Vec2 d = e.position - e.pressPosition;
        float len = d.length(), threshold = std::max(0.0f, es->dragThreshold);
        // With a threshold of 10 and a first position 50 pixels from the press, the start lies at
        // 10 and the other 40 pixels move the content.
        if (len > threshold && len > 0) from = e.pressPosition + d * (threshold / len);
    }
    // On failure dragging_ stays false, and onDrag ignores the rest of this drag.
    if (!cursorOf(from, pointerStart_)) return;
    contentStart_ = contentPosition();
    lastCursor_ = pointerStart_;
    axisWasOn_[0] = horizontal;
    axisWasOn_[1] = vertical;
    dragging_ = true;
}

void ScrollRect::onDrag(PointerEventData& e) {
    if (!dragging_ || !isActiveAndEnabled() || !content) return;
    Vec2 cursor;
    if (!cursorOf(e.position, cursor)) return;
    Vec2 cur = contentPosition();
    for (int axis = 0; axis < 2; ++axis) {
        if (axisOn(axis) && !axisWasOn_[axis]) {  // switched on mid-drag: continue from here
            at(pointerStart_, axis) = at(lastCursor_, axis);
            at(contentStart_, axis) = at(cur, axis);
        }
        axisWasOn_[axis] = axisOn(axis);
    }
    lastCursor_ = cursor;
    // Computed from the start of the drag rather than added up per event, so rounding does not
    // build up and a finger coming back from past an edge retraces its path.
    Vec2 position = contentStart_ + (cursor - pointerStart_);
    Vec2 offset = calculateOffset(position - cur);
    position += offset;
    if (movementType == MovementType::Elastic) {
        Rect vb = viewBounds();
        // The content was just put back on the edge; this lets it out again by the damped amount.
        // Dragged 100 units past the left edge of a view 300 wide, the offset is -100 and the
        // content rests about 46.5 units past it.
        if (offset.x != 0) position.x -= rubberDelta(offset.x, vb.w);
        if (offset.y != 0) position.y -= rubberDelta(offset.y, vb.h);
    }
    setContentPosition(position);
}

// velocity_ is kept, so the inertia in lateUpdate carries on from the speed of the drag.
void ScrollRect::onEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::lateUpdate() {
    if (!content) return;
    // The canvas lays out after late updates: without this a content sized by its fitter would be
    // seen at its old size for a frame (at its file size in the first frame) and pulled by the edges.
    UiLayout::layoutTree(content);
    float dt = Time::unscaledDeltaTime();
    // Also rejects NaN. The speed measurement below divides by dt, so it must be above zero.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    // Runs before `pos` is read, so everything below sees the position after the wheel's step.
    if (wheel_ && !dragging_) wheelStep(dt);
    Vec2 pos = contentPosition();
    Vec2 offset = calculateOffset({0, 0});
    for (int axis = 0; axis < 2; ++axis)
        if (!axisOn(axis)) at(velocity_, axis) = 0;
    if (!dragging_ && !wheel_ && (!(offset == Vec2{0, 0}) || !(velocity_ == Vec2{0, 0}))) {
        Vec2 next = pos;
        for (int axis = 0; axis < 2; ++axis) {
            if (!axisOn(axis)) continue;
            float& v = at(velocity_, axis);
            float off = at(offset, axis);
            // A clamped view outside its edges falls through to the branches below and is pulled
            // back in one step after the loop.
            if (movementType == MovementType::Elastic && off != 0) {
                if (std::fabs(off) < 0.01f) {
                    at(next, axis) += off;  // close enough: settle exactly on the edge
                    v = 0;
                    continue;
                }
                // `v` refers into velocity_, so the spring starts with the speed the content
                // already had and stores what is left for the next frame.
                at(next, axis) = smoothDamp(at(pos, axis), at(pos, axis) + off, v, elasticity, dt);
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                float rate = std::isfinite(decelerationRate) ? clamp01(decelerationRate) : 0.0f;
                // Raising the rate to dt makes the slowdown independent of the frame rate: at
                // 0.135 per second, 1000 units/s falls to about 367 after half a second.
                v *= std::pow(rate, dt);
                if (std::fabs(v) < 1) v = 0;
                at(next, axis) += v * dt;
            } else {
                v = 0;
            }
        }
        if (movementType == MovementType::Clamped) next += calculateOffset(next - pos);
        setContentPosition(next);
    }
    if (dragging_ && inertia) {
        // Without an earlier position, `pos` stands in and the measured speed is zero rather than
        // a jump.
        Vec2 moved = (contentPosition() - (havePrev_ ? prevPosition_ : pos)) / dt;
        // Blends towards the latest speed, by one sixth in a frame of 1/60 s and fully from 0.1 s
        // on. A finger held still before release lets the speed fade, so the content is not flung.
        velocity_ = Vec2::lerp(velocity_, moved, std::min(1.0f, dt * 10));
    }
    Rect vb = viewBounds(), cb = contentBounds();
    Vec2 now = contentPosition();
    if (!havePrev_ || !(now == prevPosition_) || !(vb == prevView_) || !(cb == prevContent_)) {
        bool first = !havePrev_;
        // Stored before the event is raised, so if a listener moves the content, the next
        // lateUpdate sees that as a new change.
        prevPosition_ = now;
        prevView_ = vb;
        prevContent_ = cb;
        havePrev_ = true;
        if (!first) onValueChanged.invoke(normalizedPosition());
    }
}

Vec2 ScrollRect::normalizedPosition() const {
    Rect vb = viewBounds(), cb = contentBounds();
    Vec2 out;
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = sizeOf(cb, axis) - sizeOf(vb, axis);
        // Nothing is hidden, so there is no range to divide by; the answer is one end or the
        // other, depending on which side of the view's lower edge the content begins.
        if (hidden <= 0.001f)
            at(out, axis) = minOf(vb, axis) > minOf(cb, axis) ? 1.0f : 0.0f;
        else
            at(out, axis) = (minOf(vb, axis) - minOf(cb, axis)) / hidden;
    }
    return out;
}

void ScrollRect::setNormalizedPosition(Vec2 p) {
    setNormalized(0, p.x);
    setNormalized(1, p.y);
}

void ScrollRect::setNormalized(int axis, float value) {
    // Works on switched-off axes as well, since it writes through setPositionRaw, and `value` is
    // not limited to 0..1.
    if (!content || !std::isfinite(value)) return;
    Rect vb = viewBounds(), cb = contentBounds();
    float hidden = sizeOf(cb, axis) - sizeOf(vb, axis);
    float targetMin = minOf(vb, axis) - value * hidden;
    Vec2 p = contentPosition();
    // The position and the lower edge shift by the same amount, so the gap between the wanted and
    // the present edge can be added directly.
    at(p, axis) += targetMin - minOf(cb, axis);
    setPositionRaw(p);
}

}  // namespace eng
