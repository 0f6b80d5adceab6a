#pragma once
// Play without pointing: one focused thing at a time, moved with the keyboard, a game controller
// or one or two switches, and drawn as a large animated ring above everything.
//
// What can take the focus (the candidates), every frame:
//   - every interactable Selectable (Button, Toggle, Dropdown) that a finger could press now: the
//     UI hit test at its centre reaches it (so a dialog's dim hides the screen below it). A control
//     inside a scroll view counts while the view itself could be pressed; focusing it scrolls it
//     into view, eased as a wheel turn;
//   - every enabled Focusable (below): pieces, places and anything else that is not a Selectable.
// While a FocusBlocker is active anywhere (the parental gate: an adult task, answered with
// digits) or the hold predicate says so (a scene loading), the focus is asleep: not drawn, no key
// is read.
//
// Keys (each read once, in the frame it went down):
//   arrows, d-pad, left stick   the nearest candidate in that direction; held, it repeats after
//                               0.45 s, every 0.12 s
//   Tab / Shift+Tab             the next / previous candidate in Tab order (groups, then reading
//                               order: rows top to bottom, left to right), wrapping round
//   Enter, Space, controller A  activate: a Focusable's onActivate, otherwise a press and release
//                               at the centre (pointer down, up and click, as a tap)
// Escape, Back and controller B are left to the back handlers (B presses Back, see Input.h).
// The ring appears at the first key or button press (that press only shows it) and goes when the
// pointer is used; touch and mouse keep working beside it throughout.
//
// Switch play (setSwitchPlay): the ring is always shown and, with one switch, steps on by itself
// every `interval` seconds (real time) through the Tab order; Space, Enter or controller A, X or Y
// selects. The first step on a new screen (no candidate kept from before) stays twice as long,
// and after every selection the stepping pauses for a further interval, so a child always sees
// where it is before the ring moves on. Nothing ever times out. With two switches the ring steps
// only when the child presses the step switch (Space, controller X) and the other (Enter,
// controller A) selects.
// Main thread only; the engine calls tick() in PreUpdate after UI dispatch.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class SceneObject;

// A thing that takes the focus without being a UI control.
class Focusable : public Component {
    ENG_COMPONENT(Focusable)
public:
    // Called on activation; null: the object gets a press, release and click like a control.
    std::function<void()> onActivate;
    int group = 0;  // Tab order: lower groups first
    // false: focusable whatever UI lies over its centre (a world piece under a backdrop canvas);
    // true: only while the UI hit test at its centre reaches it, like a control.
    bool coverChecked = true;

    void reflect(Fields& f) override;
};

// While one is active and enabled, the focus layer sleeps.
class FocusBlocker : public Component {
    ENG_COMPONENT(FocusBlocker)
};

struct SwitchPlay {
    bool on = false;
    float interval = 2.0f;  // seconds between steps, 1..5
    int switches = 1;       // 1: the ring steps by itself; 2: one switch steps, the other selects

    bool operator==(const SwitchPlay&) const = default;
};

class Focus {
public:
    // The focused object (null: none); it may be focused while the ring is hidden.
    static SceneObject* focused();
    static bool visible();
    // Its screen rectangle (pixels, top-left origin, y down), when focused and drawn.
    static std::optional<Rect> focusedRect();
    // The candidates now, in Tab order (none while the focus sleeps).
    static std::vector<SceneObject*> candidates();
    // Puts the focus on an object (shown) or clears it; a later frame drops an object that is no
    // candidate.
    static void focus(SceneObject* obj);

    static void setSwitchPlay(const SwitchPlay& s);  // interval clamped to 1..5
    static const SwitchPlay& switchPlay();
    // While it answers true the focus sleeps (the game: a scene is loading).
    static void setHold(std::function<bool()> hold);
    // Calm motion: the ring holds still instead of breathing (it still glides to a new place).
    static void setCalmMotion(bool calm);

    // Engine only: one frame of focus (PreUpdate, after UI dispatch).
    static void tick();
};

}  // namespace eng
