#pragma once
// Pointer events of the UI and the interfaces of the components that receive them.
//
// A component receives an event by implementing its interface next to eng::Component
// (class Slider : public Component, public IDragHandler). The event system (EventSystem.h) finds
// the receiver by bubbling up from the object under the pointer: the first object, walking from the
// hit towards the root, with an active and enabled component implementing the interface receives
// it, on each such component of that object (in component order). Enter and exit go to every object
// of the hovered chain instead.
#include "engine/core/Math.h"

namespace eng {

class SceneObject;

enum class UiEventType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    InitializePotentialDrag,
    BeginDrag,
    Drag,
    EndDrag,
    Drop,
    Scroll,
};
const char* uiEventTypeName(UiEventType t);

// What a pointer is doing. Object pointers are valid for the duration of the call only (keep an
// object's serial, not the pointer, across frames).
struct PointerEventData {
    int pointerId = -1;                      // the touch's finger id, or -1 for the mouse
    Vec2 position;                           // screen pixels, origin bottom-left, y up (as Input reports them)
    Vec2 delta;                              // movement since the previous frame, pixels
    Vec2 pressPosition;                      // where the press began
    SceneObject* pointerEnter = nullptr;     // the UI object under the pointer now (null: none)
    SceneObject* rawPointerPress = nullptr;  // the UI object hit when the press began
    SceneObject* pointerPress = nullptr;     // the receiver of the press (down, else click); cleared when a drag begins
    SceneObject* pointerDrag = nullptr;      // the receiver of the drag events (null: nothing above the hit drags)
    bool dragging = false;                   // begin-drag was sent and end-drag not yet
    bool eligibleForClick = false;           // the release would still click
    // A potential-drag handler may clear this: the drag then begins at the first movement.
    bool useDragThreshold = true;
    // Scroll events: the wheel's notches of this frame (x right, y up, as Input::mouseWheel()).
    // Zero in every other event; a scroll view's wheel gesture reports it in its drag events too.
    Vec2 scrollDelta;
    bool used = false;
    void use() { used = true; }
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& e) = 0;
};
// Sent to the receiver of the press when the pointer is released (wherever it is), or when a drag
// begins that another object receives.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& e) = 0;
};
// Released over the object that received the press, with no drag begun in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& e) = 0;
};
// At the press, to the receiver a drag would go to (a scroll view stops its inertia here).
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void onInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& e) = 0;
};
// Every frame the pointer moved while dragging (also the frame the drag began).
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void onDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& e) = 0;
};
// At the end of a drag, to the receiver above the object under the pointer.
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void onDrop(PointerEventData& e) = 0;
};

// The mouse wheel turned while the pointer is over the object (the first scroll handler above the
// object under the mouse receives it, in the frame of the wheel's movement).
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void onScroll(PointerEventData& e) = 0;
};

// A component that implements handler interfaces but wants only some of those events (an event
// trigger with no drag entry must not take drags away from the scroll view above it).
class IUiEventFilter {
public:
    virtual ~IUiEventFilter() = default;
    virtual bool wantsUiEvent(UiEventType type) const = 0;
};

}  // namespace eng
