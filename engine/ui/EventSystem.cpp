/*
 * Turns the state of one pointer into calls on UI components. Each frame process() reads touch or
 * mouse, hit-tests the last draw list and hands the hit to updateHover(), then to press() or
 * move(), then to release() if the pointer went up; the wheel takes its own path through scroll().
 * Receivers are found by findHandler(), which climbs the object tree, and called through
 * execute(). The gesture lives in data_ and in weak references, so a receiver destroyed by some
 * handler reads as null at the next step instead of dangling.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Frame.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"
#include "engine/ui/Graphic.h"

namespace eng {

ENG_REGISTER_COMPONENT(EventSystem);

// The switch has no default case, so a compiler can warn when a new enumerator lacks a name; a
// value outside the enum gives "?".
const char* uiEventTypeName(UiEventType t) {
    switch (t) {
        case UiEventType::PointerEnter: return "pointerEnter";
        case UiEventType::PointerExit: return "pointerExit";
        case UiEventType::PointerDown: return "pointerDown";
        case UiEventType::PointerUp: return "pointerUp";
        case UiEventType::PointerClick: return "pointerClick";
        case UiEventType::InitializePotentialDrag: return "initializePotentialDrag";
        case UiEventType::BeginDrag: return "beginDrag";
        case UiEventType::Drag: return "drag";
        case UiEventType::EndDrag: return "endDrag";
        case UiEventType::Drop: return "drop";
        case UiEventType::Scroll: return "scroll";
    }
    return "?";
}

namespace {

// Within PreUpdate, dispatch runs before the game's touch handling (order 0), so that handling can
// ask gestureStartedOnUI() about this frame's press.
constexpr int kSystemOrder = -100;

// Kept in the order of enabling, since current() takes the front. The function-local static is
// built on first use, so it exists whenever the first system enables.
std::vector<EventSystem*>& enabledSystems() {
    static std::vector<EventSystem*> v;
    return v;
}

// The handler interfaces are separate bases beside Component, so reaching one needs a run-time
// cross-cast; null means the component does not implement it.
template <class H>
H* as(Component* c) {
    return dynamic_cast<H*>(c);
}

// Implementing the interface is not enough: a filter has the last word. An EventTrigger implements
// every handler, but with only a click entry it answers false for Drag, so findHandler() climbs
// past it to a scroll view above.
bool takes(Component* c, UiEventType t) {
    bool implements = false;
    switch (t) {
        case UiEventType::PointerEnter: implements = as<IPointerEnterHandler>(c); break;
        case UiEventType::PointerExit: implements = as<IPointerExitHandler>(c); break;
        case UiEventType::PointerDown: implements = as<IPointerDownHandler>(c); break;
        case UiEventType::PointerUp: implements = as<IPointerUpHandler>(c); break;
        case UiEventType::PointerClick: implements = as<IPointerClickHandler>(c); break;
        case UiEventType::InitializePotentialDrag: implements = as<IInitializePotentialDragHandler>(c); break;
        case UiEventType::BeginDrag: implements = as<IBeginDragHandler>(c); break;
        case UiEventType::Drag: implements = as<IDragHandler>(c); break;
        case UiEventType::EndDrag: implements = as<IEndDragHandler>(c); break;
        case UiEventType::Drop: implements = as<IDropHandler>(c); break;
        case UiEventType::Scroll: implements = as<IScrollHandler>(c); break;
    }
    if (!implements) return false;
    if (auto* f = as<IUiEventFilter>(c)) return f->wantsUiEvent(t);
    return true;
}

// The casts are not checked here, so takes() must have returned true for the same component and
// type, as execute() ensures.
void deliver(Component* c, UiEventType t, PointerEventData& d) {
    switch (t) {
        case UiEventType::PointerEnter: as<IPointerEnterHandler>(c)->onPointerEnter(d); break;
        case UiEventType::PointerExit: as<IPointerExitHandler>(c)->onPointerExit(d); break;
        case UiEventType::PointerDown: as<IPointerDownHandler>(c)->onPointerDown(d); break;
        case UiEventType::PointerUp: as<IPointerUpHandler>(c)->onPointerUp(d); break;
        case UiEventType::PointerClick: as<IPointerClickHandler>(c)->onPointerClick(d); break;
        case UiEventType::InitializePotentialDrag:
            as<IInitializePotentialDragHandler>(c)->onInitializePotentialDrag(d);
            break;
        case UiEventType::BeginDrag: as<IBeginDragHandler>(c)->onBeginDrag(d); break;
        case UiEventType::Drag: as<IDragHandler>(c)->onDrag(d); break;
        case UiEventType::EndDrag: as<IEndDragHandler>(c)->onEndDrag(d); break;
        case UiEventType::Drop: as<IDropHandler>(c)->onDrop(d); break;
        case UiEventType::Scroll: as<IScrollHandler>(c)->onScroll(d); break;
    }
}

bool usable(Component* c) { return c && !c->engineState().destroyed && c->isActiveAndEnabled(); }

// Point in a convex quad (any winding); degenerate quads hold nothing.
bool inQuad(Vec2 p, const Vec2 q[4]) {
    // The cross product tells on which side of each edge the point lies; inside, all sides agree.
    // For the quad (0,0), (0,10), (10,10), (10,0), the point (5,5) gives -50 four times and is in,
    // while (15,5) gives -150, -50, then +50 and is out.
    float sign = 0;
    for (int i = 0; i < 4; ++i) {
        Vec2 a = q[i], b = q[(i + 1) % 4];
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // A point on an edge's line gives zero and has no vote, so the border counts as inside.
        if (cross == 0) continue;
        if (sign == 0)
            sign = cross;
        else if ((cross > 0) != (sign > 0))
            return false;
    }
    return sign != 0;
}

// Call this only for an item that hits() has just accepted: the owner pointer is used unchecked,
// and the item dates from the last frame.
UiHit hitOf(const DrawItem& it) {
    auto* g = static_cast<Graphic*>(const_cast<Component*>(it.owner));
    return {g->object(), g, it.canvasObject, it.interactable};
}

bool hits(const DrawItem& it, Vec2 d) {
    if (!it.raycastTarget || !it.blocksRaycasts) return false;
    if (it.hasClip && !it.clip.contains(d)) return false;
    if (!inQuad(d, it.quad)) return false;
    // The owner may have been destroyed since the item was drawn, so it is looked up by id, not
    // through the stored pointer. The flags are then read from the live graphic, so one switched
    // off after drawing no longer catches the pointer.
    auto* g = dynamic_cast<Graphic*>(static_cast<Component*>(ObjectIds::resolve(it.ownerId)));
    if (!g) return false;
    return g->raycastTarget && !g->engineState().destroyed && g->isActiveAndEnabled() && g->object() &&
           !g->object()->isDestroyed();
}

bool pointerPosition(int pointerId, Vec2& out) {
    if (pointerId < 0) {
        if (!Input::mousePresent()) return false;
        out = Input::mousePosition();
        return true;
    }
    for (const Touch& t : Input::touches())
        if (t.fingerId == pointerId) {
            out = t.position;
            return true;
        }
    return false;
}

}  // namespace

void EventSystem::reflect(Fields& f) {
    Component::reflect(f);
    f.field("dragThreshold", dragThreshold);
}

void EventSystem::onEnable() {
    auto& v = enabledSystems();
    // The search keeps a system from being listed twice, and the test of system_ below keeps
    // process() from being registered twice; zero means not registered.
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
    if (Frame* e = Frame::current(); e && !system_)
        system_ = e->addSystem(
            Phase::PreUpdate, [this] { process(); }, kSystemOrder);
}

void EventSystem::onDisable() {
    // Leaving the list comes first, so handlers called below already see the next enabled system,
    // or null, from current().
    std::erase(enabledSystems(), this);
    if (Frame* e = Frame::current(); e && system_) e->removeSystem(system_);
    system_ = 0;
    // Objects may have been freed at once (scene switch, engine end): forget those first. A
    // gesture in flight ends without a click; its receivers are told it was cancelled.
    validateRefs();
    if (active_) release(lastPos_, UiHit{}, true);
    updateHover(nullptr);
}

EventSystem* EventSystem::current() {
    auto& v = enabledSystems();
    return v.empty() ? nullptr : v.front();
}

std::vector<UiHit> EventSystem::raycastAll(Vec2 screen) {
    std::vector<UiHit> out;
    Frame* e = Frame::current();
    if (!e) return out;
    // Screen points have y up, the draw list has y down: on a screen 1080 high, y = 100 becomes
    // 980.
    Vec2 d{screen.x, Screen::size().y - screen.y};
    const auto& items = e->lastDrawList().items();
    for (size_t i = items.size(); i-- > 0;) {
        if (!hits(items[i], d)) continue;
        UiHit h = hitOf(items[i]);
        // One graphic may draw several quads that meet at the point. Only consecutive hits are
        // merged, so an object comes up again if another object's hit lies between its items.
        if (!out.empty() && out.back().object == h.object) continue;
        out.push_back(h);
    }
    return out;
}

UiHit EventSystem::raycast(Vec2 screen) {
    Frame* e = Frame::current();
    if (!e) return {};
    Vec2 d{screen.x, Screen::size().y - screen.y};
    const auto& items = e->lastDrawList().items();
    // The first match ends the search even when it is not interactable, which is how such a layer
    // shields what lies beneath it; callers that send events must test interactable themselves.
    for (size_t i = items.size(); i-- > 0;)
        if (hits(items[i], d)) return hitOf(items[i]);
    return {};
}

UiHit EventSystem::raycastAbove(Vec2 screen, const SceneObject* below) {
    Frame* e = Frame::current();
    if (!e || !below) return {};
    Vec2 d{screen.x, Screen::size().y - screen.y};
    const auto& items = e->lastDrawList().items();
    size_t from = 0;  // first item drawn after everything of `below`
    // Finds the last item drawn by the subtree. If that is item 6 of 0 to 9, from becomes 7 and
    // the second loop tests 9, 8 and 7.
    for (size_t i = items.size(); i-- > 0;) {
        auto* c = static_cast<Component*>(ObjectIds::resolve(items[i].ownerId));
        SceneObject* o = c ? c->object() : nullptr;
        if (o && (o == below || o->isChildOf(below))) {
            from = i + 1;
            break;
        }
    }
    for (size_t i = items.size(); i-- > from;)
        if (hits(items[i], d)) return hitOf(items[i]);
    return {};
}

bool EventSystem::isPointerOverUI(int pointerId) {
    Vec2 p;
    if (!pointerPosition(pointerId, p)) return false;
    return static_cast<bool>(raycast(p));
}

// Only the followed pointer can get true: a second finger gets false wherever it landed. A press
// on a non-interactable layer still counts as on the UI.
bool EventSystem::gestureStartedOnUI(int pointerId) {
    EventSystem* es = current();
    return es && es->active_ && es->pointerId_ == pointerId && es->onUI_;
}

// The search includes the starting object itself and returns null when nothing up to the root
// takes the event.
SceneObject* EventSystem::findHandler(SceneObject* from, UiEventType type) {
    for (SceneObject* o = from; o; o = o->parent()) {
        if (o->isDestroyed()) continue;
        for (auto& c : o->components())
            if (usable(c.get()) && takes(c.get(), type)) return o;
    }
    return nullptr;
}

bool EventSystem::execute(SceneObject* target, UiEventType type, PointerEventData& data, const Component* skip) {
    if (!target || target->isDestroyed()) return false;
    std::vector<Component*> comps;
    for (auto& c : target->components()) comps.push_back(c.get());  // handlers may add components
    bool any = false;
    for (Component* c : comps) {
        // Asked right before each delivery, not while copying the list, so a component disabled by
        // an earlier handler of the same event gets nothing.
        if (c == skip || !usable(c) || !takes(c, type)) continue;
        deliver(c, type, data);
        any = true;
    }
    return any;
}

SceneObject* EventSystem::get(const Ref& r) const { return r.get(); }

void EventSystem::validateRefs() {
    std::erase_if(hovered_, [](const Ref& r) { return !r; });
}

void EventSystem::refresh(Vec2 pos, const UiHit& hit) {
    // process() advances lastPos_ after move() and release(), so both see the same step when they
    // run in one frame.
    data_.delta = pos - lastPos_;
    data_.position = pos;
    data_.pointerEnter = hit.object;
    data_.pointerPress = get(press_);
    data_.pointerDrag = get(drag_);
    data_.rawPointerPress = get(rawPress_);
}

// Compares the old chain with the new one and notifies only the difference. Moving from button A
// to button B in the same panel sends exit to A and enter to B, while the panel hears nothing.
// Null as target empties the chain.
void EventSystem::updateHover(SceneObject* target) {
    std::vector<SceneObject*> chain;
    for (SceneObject* o = target; o; o = o->parent()) chain.push_back(o);
    std::vector<SceneObject*> old;
    for (auto& r : hovered_)
        if (SceneObject* o = get(r)) old.push_back(o);
    auto contains = [](const std::vector<SceneObject*>& v, SceneObject* o) {
        return std::find(v.begin(), v.end(), o) != v.end();
    };
    // Stored before any handler runs, so a nested call, such as one from a handler that disables
    // this system, starts from the new chain and does not repeat the exits.
    hovered_.clear();
    for (auto* o : chain) hovered_.push_back(ref(o));
    // A copy, so whatever hover handlers change in it does not reach the running gesture.
    PointerEventData d = data_;
    d.pointerEnter = target;
    for (auto* o : old)
        if (!contains(chain, o)) execute(o, UiEventType::PointerExit, d);
    for (auto* o : chain)
        if (!contains(old, o)) execute(o, UiEventType::PointerEnter, d);
}

void EventSystem::press(Vec2 pos, const UiHit& hit) {
    active_ = true;
    onUI_ = static_cast<bool>(hit);
    interactableGesture_ = hit.interactable;
    data_ = PointerEventData{};
    data_.pointerId = pointerId_;
    data_.position = data_.pressPosition = pos;
    data_.eligibleForClick = true;
    data_.pointerEnter = data_.rawPointerPress = hit.object;
    press_ = rawPress_ = drag_ = {};
    lastPos_ = pos;
    // The gesture stays active but without receivers, so later moves and the release deliver
    // nothing until the pointer lifts.
    if (!hit || !hit.interactable) return;
    rawPress_ = ref(hit.object);
    SceneObject* down = findHandler(hit.object, UiEventType::PointerDown);
    if (down) execute(down, UiEventType::PointerDown, data_);
    // An object that takes only clicks still becomes the press receiver, since release() clicks
    // nothing but the pressed object.
    SceneObject* receiver = down ? down : findHandler(hit.object, UiEventType::PointerClick);
    press_ = ref(receiver);
    data_.pointerPress = receiver;
    // Looked up apart from the press receiver: for a button in a scroll view, the button is
    // pressed while the view may drag.
    SceneObject* dragger = findHandler(hit.object, UiEventType::Drag);
    drag_ = ref(dragger);
    data_.pointerDrag = dragger;
    if (dragger) execute(dragger, UiEventType::InitializePotentialDrag, data_);
}

void EventSystem::move(Vec2 pos, const UiHit& hit) {
    refresh(pos, hit);
    SceneObject* dragger = get(drag_);
    if (!dragger) return;
    if (!data_.dragging) {
        // A negative or non-finite threshold counts as zero.
        float threshold = std::isfinite(dragThreshold) ? std::max(0.0f, dragThreshold) : 0.0f;
        float dist = (pos - data_.pressPosition).length();
        // Measured from the press position, so slow movement adds up. With a threshold of 10, a
        // distance of exactly 10 does not start a drag yet; without the threshold, any distance
        // does.
        if (!(data_.useDragThreshold ? dist > threshold : dist > 0)) return;
        data_.dragging = true;
        data_.eligibleForClick = false;
        execute(dragger, UiEventType::BeginDrag, data_);
        if (SceneObject* pressed = get(press_); pressed && pressed != dragger) {
            execute(pressed, UiEventType::PointerUp, data_);
            press_ = {};
            data_.pointerPress = nullptr;
        }
        // Read again because the handlers above may have destroyed the drag receiver. The first
        // drag follows in the same frame as begin-drag.
        if ((dragger = get(drag_))) execute(dragger, UiEventType::Drag, data_);
        return;
    }
    if (!(data_.delta == Vec2{0, 0})) execute(dragger, UiEventType::Drag, data_);
}

void EventSystem::release(Vec2 pos, const UiHit& hit, bool cancelled) {
    refresh(pos, hit);
    SceneObject* pressed = get(press_);
    if (pressed) execute(pressed, UiEventType::PointerUp, data_);
    bool over = hit && hit.interactable;
    // The press receiver is fetched a second time because its pointer-up handler may have
    // destroyed it.
    if (!cancelled && over && pressed && data_.eligibleForClick &&
        findHandler(hit.object, UiEventType::PointerClick) == pressed && get(press_) == pressed)
        execute(pressed, UiEventType::PointerClick, data_);
    if (!cancelled && over && data_.dragging)
        if (SceneObject* drop = findHandler(hit.object, UiEventType::Drop)) execute(drop, UiEventType::Drop, data_);
    if (data_.dragging)
        if (SceneObject* dragger = get(drag_)) execute(dragger, UiEventType::EndDrag, data_);
    // Cleared after the calls, so the drop and end-drag handlers still see dragging as true.
    data_.dragging = false;
    data_.eligibleForClick = false;
    active_ = false;
    onUI_ = false;
    press_ = rawPress_ = drag_ = {};
}

void EventSystem::process() {
    if (current() != this) return;
    validateRefs();

    bool present = false, down = false, up = false, cancel = false;
    Vec2 pos = lastPos_;
    int id = -1;
    if (active_ && pointerId_ >= 0) {
        id = pointerId_;
        // A followed finger missing from the touch list ends as cancelled, at its last known
        // position.
        up = cancel = true;  // the finger is gone unless it is still listed
        for (const Touch& t : Input::touches())
            if (t.fingerId == pointerId_) {
                present = true;
                pos = t.position;
                up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                cancel = t.phase == TouchPhase::Canceled;
            }
    } else if (active_) {
        present = true;
        pos = Input::mousePosition();
        up = !Input::getMouseButton(0) || Input::getMouseButtonUp(0);
    } else if (Input::touchCount() > 0) {
        // Only a finger that begins this frame sets down, so one already resting on the screen
        // starts no gesture.
        Touch t = Input::getTouch(0);
        id = t.fingerId;
        present = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        pos = t.position;
        down = t.phase == TouchPhase::Began;
    } else if (Input::mousePresent()) {
        present = true;
        pos = Input::mousePosition();
        down = Input::getMouseButtonDown(0);
        // A quick click would otherwise be held until the next frame; with both flags set, press()
        // and release() run in this same call.
        up = down && !Input::getMouseButton(0);  // pressed and released within this frame
    }

    UiHit hit = present ? raycast(pos) : UiHit{};
    bool hovering = present && (id < 0 || active_ || down);
    updateHover(hovering && hit.interactable ? hit.object : nullptr);
    if (!active_ && down) {
        pointerId_ = id;
        press(pos, hit);
    } else if (active_) {
        move(pos, hit);
    }
    // active_ is tested again since press() may just have set it, or a handler may have ended the
    // gesture by disabling the system.
    if (active_ && up) {
        release(pos, hit, cancel);
        if (id >= 0) updateHover(nullptr);
    }
    lastPos_ = pos;
    scroll();
}

void EventSystem::scroll() {
    Vec2 notches = Input::mouseWheel();
    if (notches == Vec2{0, 0} || !Input::mousePresent()) return;
    Vec2 pos = Input::mousePosition();
    UiHit hit = raycast(pos);
    if (!hit || !hit.interactable) return;
    SceneObject* target = findHandler(hit.object, UiEventType::Scroll);
    if (!target) return;
    // A separate event, so turning the wheel during a drag leaves the gesture's data_ untouched.
    PointerEventData d;
    d.pointerId = -1;
    d.position = d.pressPosition = pos;
    d.pointerEnter = hit.object;
    d.scrollDelta = notches;
    execute(target, UiEventType::Scroll, d);
}

}  // namespace eng
