/*
 * Turns the pointer's state into calls on the object under it, keeping the held collider in a
 * per-finger slot. update() first settles clear requests, modal dialogs and the tap-picked piece,
 * then InputTouch() dispatches by phase. A begin goes through registerBegin(), which may hand the
 * touch to carryTapPicked(). The action methods find their target through the slot, so it must be
 * filled before they run. An end either keeps the piece picked or sends the end call.
 */
#include "game/touch/KVBaseFramework.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Routine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/touch/KVBaseInteractive.h"
#include "game/touch/StaticRoutineRunner.h"
#include "platform/SystemDialog.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(KVBaseFramework);
ENG_REGISTER_COMPONENT(KVPuzzleFunFramework);

void KVBaseFramework::awake() {
    hits.fill({});
    touchObjs.clear();
    touchObjs.reserve(8);
    isTouchBen = false;
    isTouchClear = false;
    eng::Vec2 s = eng::Screen::size();
    screenBoundMin = {s.x * 0.1f, s.y * 0.1f, 0};
    screenBoundMax = {s.x, s.y, 0};
}

void KVBaseFramework::onDestroy() {
    tapPicked_.reset();
    tapGlow_.reset();
    touchObjs.clear();
    hits.fill({});
    hit.reset();
}

void KVBaseFramework::update() {
    // A requested clear takes the whole frame: the holds are dropped and no touch is read until
    // the next update.
    if (isTouchClear) {
        isTouchClear = false;
        TouchClear();
        return;
    }
    // A system dialog or prompt is modal: the game below holds still.
    if (plat::SystemDialog::isModalOpen()) return;
    // Runs before the input, so a touch can't carry a piece that the game has since disabled or
    // hidden.
    if (tapPicked_) checkTapPicked();
    InputTouch();
}

void KVBaseFramework::InputTouch() {
    // During a ban this step neither clears nor ends a hold, so an object held when the ban starts
    // stays held unless isTouchClear is raised.
    if (isTouchBen) return;
    std::optional<eng::Touch> t = eng::Input::pointer();
    if (!t) {
        TouchClear();
        return;
    }
    switch (t->phase) {
        case eng::TouchPhase::Began: OnTouchBegin(*t); break;
        case eng::TouchPhase::Moved:
        case eng::TouchPhase::Stationary: OnTouchDrag(*t); break;
        case eng::TouchPhase::Ended: OnTouchEnd(*t); break;
        case eng::TouchPhase::Canceled: break;
    }
}

void KVBaseFramework::InputTouchEditor() { InputTouch(); }

// Drops the holds without end calls. The tap-picked piece is left alone, as it has to outlast the
// frames without a pointer between the two taps.
void KVBaseFramework::TouchClear() {
    touchObjs.clear();
    hits.fill({});
}

namespace {
eng::Routine liftBan(float time) {
    co_await eng::wait::seconds(time);
    KVBaseFramework::isTouchBen = false;
}
}  // namespace

void KVBaseFramework::TouchBen(float time) {
    isTouchBen = true;
    StaticRoutineRunner::DoRoutine(liftBan(time));
}

namespace {
bool tapToPlaceOn() { return KVBaseFramework::tapPlacing.on && KVBaseFramework::tapPlacing.on(); }
KVBaseInteractive* interactiveOf(const eng::Collider2D* c) {
    eng::SceneObject* o = c ? c->object() : nullptr;
    return o ? o->getComponent<KVBaseInteractive>() : nullptr;
}
KVBaseInteractive* interactiveOf(const eng::Weak<eng::Collider2D>* s) { return interactiveOf(s ? s->get() : nullptr); }
bool tapPlaceable(const eng::Collider2D* c) {
    KVBaseInteractive* i = interactiveOf(c);
    return i && c->enabled() && c->object()->activeInHierarchy() && i->CanTapPlace();
}
}  // namespace

eng::Weak<eng::Collider2D>* KVBaseFramework::slot(int fingerId) {
    if (fingerId < 0 || fingerId >= kSlots) return nullptr;
    return &hits[static_cast<size_t>(fingerId)];
}

eng::Vec2 KVBaseFramework::toWorld(eng::Vec2 screen) {
    eng::Camera* cam = eng::Camera::main();
    return cam ? cam->screenToWorld(screen).xy() : screen;
}

eng::Collider2D* KVBaseFramework::pickAt(eng::Vec2 point) { return eng::Physics2D::overlapPoint(point); }

void KVBaseFramework::registerBegin(const eng::Touch& touch, eng::Vec2 point) {
    eng::Collider2D* picked = pickAt(point);
    beganAt_ = touch.position;
    wandered_ = false;
    carrying_ = false;
    if (tapPicked_ && carryTapPicked(touch, point, picked)) return;
    hit = picked;
    eng::Weak<eng::Collider2D>* s = slot(touch.fingerId);
    if (!s) return;  // finger ids beyond the table hold nothing
    *s = picked;
    if (!picked) return;
    eng::SceneObject* obj = picked->object();
    std::erase_if(touchObjs, [](const eng::Weak<eng::SceneObject>& o) { return !o; });
    // The object is already held, so this finger gets an empty slot and its drags and end reach
    // nothing.
    if (std::find(touchObjs.begin(), touchObjs.end(), eng::Weak<eng::SceneObject>(obj)) != touchObjs.end()) {
        *s = hitDummy;
        return;
    }
    touchObjs.emplace_back(obj);
    TouchBeginAction(touch);
}

void KVBaseFramework::OnTouchBegin(const eng::Touch& touch) {
    curTouchPos = toWorld(touch.position);
    registerBegin(touch, curTouchPos);
}

void KVBaseFramework::TouchBeginAction(const eng::Touch& touch) {
    if (auto* i = interactiveOf(slot(touch.fingerId))) i->TouchBegenEvent();
}

void KVBaseFramework::OnTouchDrag(const eng::Touch& touch) {
    // Called for its side effect: it records that the touch has wandered, even if the finger later
    // comes back.
    withinTapSlop(touch);
    curTouchPos = toWorld(touch.position);
    eng::Weak<eng::Collider2D>* s = slot(touch.fingerId);
    if (s && *s) TouchDragAction(touch);
}

void KVBaseFramework::TouchDragAction(const eng::Touch& touch) {
    if (auto* i = interactiveOf(slot(touch.fingerId))) i->TouchMovedEvent();
}

void KVBaseFramework::OnTouchEnd(const eng::Touch& touch) {
    // Held objects destroyed since they were picked leave the list; the finger's own one ends
    // without a call.
    std::erase_if(touchObjs, [](const eng::Weak<eng::SceneObject>& o) { return !o; });
    eng::Weak<eng::Collider2D>* s = slot(touch.fingerId);
    eng::Collider2D* held = s ? s->get() : nullptr;
    if (!held) return;
    // A weak reference taken before the end call, because that call may destroy the object and
    // held couldn't be read afterwards.
    eng::Weak<eng::SceneObject> obj = held->object();
    if (keepTapPicked(touch, held)) {
        std::erase(touchObjs, obj);
        return;
    }
    // A carried piece's end is a drop even when the finger barely moved, hence the test of
    // carrying_ before it is cleared.
    endingIsTap_ = !carrying_ && withinTapSlop(touch);
    carrying_ = false;
    TouchEndAction(touch);
    endingIsTap_ = false;
    std::erase(touchObjs, obj);
}

// wandered_ stays set until the next begin resets it. On a screen 1000 pixels high the limit is
// 0.04 * 1000 = 40 pixels: a move of (30, 20) is about 36 and still a tap, while (30, 40) is 50
// and makes the touch a drag.
bool KVBaseFramework::withinTapSlop(const eng::Touch& touch) {
    const eng::Vec2 d = touch.position - beganAt_;
    wandered_ = wandered_ || std::sqrt(d.x * d.x + d.y * d.y) > kTapSlop * eng::Screen::size().y;
    return !wandered_;
}

eng::Collider2D* KVBaseFramework::TapPicked() const { return tapPicked_.get(); }

bool KVBaseFramework::keepTapPicked(const eng::Touch& touch, eng::Collider2D* held) {
    // The end of a carry is refused first; otherwise putting a piece down with a tap would pick it
    // up again.
    if (carrying_ || !tapToPlaceOn() || !tapPlaceable(held)) return false;
    if (!withinTapSlop(touch)) return false;
    tapPicked_ = held;
    if (tapPlacing.mark) tapGlow_ = tapPlacing.mark(held->object());
    return true;
}

// Returning false lets registerBegin() go on with an ordinary pick; true means the slot, the list
// and the first drag are done. A touch on empty space or on something that can't be tap-placed
// still carries the piece, so the second tap can land on a target.
bool KVBaseFramework::carryTapPicked(const eng::Touch& touch, eng::Vec2 point, eng::Collider2D* picked) {
    eng::Collider2D* held = tapPicked_.get();
    if (!held) return false;
    if (picked && picked != held && tapPlaceable(picked)) {
        putBackTapPicked();
        return false;
    }
    eng::Weak<eng::Collider2D>* s = slot(touch.fingerId);
    // Left before the pick is changed, so a finger outside the table leaves the piece picked.
    if (!s) return false;
    tapPicked_.reset();
    eng::SceneObject::destroy(tapGlow_.get());
    tapGlow_.reset();
    hit = held;
    *s = held;
    touchObjs.emplace_back(held->object());
    carrying_ = true;
    // Set before the drag action, because KVPuzzleFunFramework's begin hasn't updated it yet. The
    // drag stands in for a begin call, which the piece already got at the first tap.
    curTouchPos = point;
    TouchDragAction(touch);
    return true;
}

void KVBaseFramework::putBackTapPicked() {
    eng::Collider2D* held = tapPicked_.get();
    tapPicked_.reset();
    eng::SceneObject::destroy(tapGlow_.get());
    tapGlow_.reset();
    if (auto* i = interactiveOf(held)) i->TouchEndedEvent();
}

void KVBaseFramework::checkTapPicked() {
    eng::Collider2D* held = tapPicked_.get();
    // Placed, hidden or gone by the game's own doing: nothing is picked any more.
    if (!held || !held->enabled() || !held->object()->activeInHierarchy()) {
        tapPicked_.reset();
        eng::SceneObject::destroy(tapGlow_.get());
        tapGlow_.reset();
        return;
    }
    if (!tapToPlaceOn()) putBackTapPicked();
}

void KVBaseFramework::lateUpdate() {
    eng::Collider2D* held = tapPicked_.get();
    // Tested again although checkTapPicked() did so this frame, since other components' updates
    // may have hidden or disabled the piece in between.
    if (held && held->enabled() && held->object()->activeInHierarchy()) keepInView(held->object());
}

void KVBaseFramework::keepInView(eng::SceneObject* o) const {
    // The two screen corners may convert to either order on an axis, so the smaller and larger
    // values are sorted out here.
    const eng::Vec2 a = toUnits({0, 0}), b = toUnits(eng::Screen::size());
    const eng::Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    eng::Vec2 c[4];
    o->worldCorners(c);
    eng::Vec2 min = c[0], max = c[0];
    for (const eng::Vec2& p : c) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    // Works on one axis. With a screen of 0..1920, a piece at 1850..1950 gets 1920 - 1950 = -30
    // and one at -20..80 gets 0 - (-20) = 20; a piece already inside gets 0.
    auto shift = [](float mn, float mx, float l, float h) {
        if (mx - mn >= h - l) return 0.0f;  // larger than the screen: leave it
        if (mn < l) return l - mn;
        if (mx > h) return h - mx;
        return 0.0f;
    };
    const float dx = shift(min.x, max.x, lo.x, hi.x), dy = shift(min.y, max.y, lo.y, hi.y);
    if (dx != 0 || dy != 0) o->translate({dx, dy, 0});
    if (tapGlow_ && tapPlacing.keepMarkWithin) tapPlacing.keepMarkWithin(tapGlow_.get(), lo, hi);
}

void KVBaseFramework::TouchEndAction(const eng::Touch& touch) {
    if (auto* i = interactiveOf(slot(touch.fingerId))) i->TouchEndedEvent();
}

// The position goes in unconverted, as the pick point here is in screen pixels.
void KVPuzzleFunFramework::OnTouchBegin(const eng::Touch& touch) { registerBegin(touch, touch.position); }

void KVPuzzleFunFramework::OnTouchDrag(const eng::Touch& touch) {
    withinTapSlop(touch);
    curTouchPos = touch.position;
    eng::Weak<eng::Collider2D>* s = slot(touch.fingerId);
    if (s && *s) TouchDragAction(touch);
}

void KVPuzzleFunFramework::OnTouchEnd(const eng::Touch& touch) { KVBaseFramework::OnTouchEnd(touch); }

void KVPuzzleFunFramework::TouchEndAction(const eng::Touch& touch) { KVBaseFramework::TouchEndAction(touch); }

}  // namespace Kestrova::Util
