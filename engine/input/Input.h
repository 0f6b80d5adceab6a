#pragma once
// Device input of the current frame, read on the main thread. Positions are screen pixels with
// the origin at the bottom-left corner, y up. Touches are listed in device order (the order their
// fingers went down). A finger reported as Ended or Canceled is gone from the next frame on.
// Mouse events synthesized by the system from touches are dropped: a touch is only a touch.
#include <SDL.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
const char* touchPhaseName(TouchPhase p);

// A game controller's buttons, by position (A is the bottom face button). The left stick counts as
// four more buttons: a direction is pressed when the stick leans past about 60 % towards it and
// released when it comes back under 30 %, so a resting stick never drifts the focus.
enum class PadButton {
    A,
    B,  // also presses Key::Back: every back handler answers it
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    StickUp,
    StickDown,
    StickLeft,
    StickRight,
    Count  // not a button
};
const char* padButtonName(PadButton b);
std::optional<PadButton> padButtonNamed(const std::string& name);

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// Digits are the main row's and the keypad's alike; Return is also the keypad's Enter.
enum class Key {
    Escape,
    Space,
    Return,
    Back,
    F11,
    Left,
    Right,
    Up,
    Down,
    Backspace,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Tab,
    Shift,  // either shift key
    Plus,   // + and = (one key on most layouts), keypad +
    Minus,  // - and keypad -
    Other,
    Count  // not a key: the number of keys above
};

class Input {
public:
    static int touchCount();
    static Touch getTouch(int index);  // index in 0..touchCount()-1; out of range gives a default touch
    static const std::vector<Touch>& touches();
    static bool touchSupported();  // a touchscreen is present (or touches were injected)

    // The pointer: the one gesture the game plays with, made of a finger or the mouse's left
    // button, whichever went down first while neither was down; it owns the gesture until it lifts,
    // and the other device is ignored until then. It goes Began, then Moved/Stationary while held,
    // then Ended (or Canceled) exactly once; a press and release within one frame is Began in that
    // frame and Ended in the next, so no press is lost and none is left held. Its fingerId is
    // always 0 and position is in screen pixels like a touch. Empty when nothing is down.
    static std::optional<Touch> pointer();
    static bool pointerIsMouse();  // the current pointer comes from the mouse

    static bool mousePresent();
    static Vec2 mousePosition();
    static bool getMouseButtonDown(int button);  // went down this frame (0 = left)
    static bool getMouseButton(int button);      // held
    static bool getMouseButtonUp(int button);    // went up this frame
    // The wheel's movement this frame in notches: x to the right, y away from the user (up);
    // fractions where the device reports them. Zero in a frame without wheel events.
    static Vec2 mouseWheel();

    static bool getKeyDown(Key key);
    static bool getKey(Key key);
    static bool getKeyUp(Key key);  // released this frame
    // Takes this frame's press and release of the key away from every later reader in the frame
    // (a modal that answered the key, as a phone's system dialog keeps the back key from the app).
    static void useKey(Key key);

    // Game controllers, through SDL's game-controller interface (any number, plugged in and out at
    // any time; their buttons merge). A controller that goes away releases what it held. Nothing
    // here changes the pointer, touches or the mouse.
    static int gamepadCount();
    static bool getPadButtonDown(PadButton b);
    static bool getPadButton(PadButton b);
    static bool getPadButtonUp(PadButton b);
    static void usePadButton(PadButton b);
    // Any key or pad button went down this frame (the focus layer wakes on it).
    static bool anyKeyOrPadDown();

    // Injection (headless tests, automation): applied at the next frame's input phase, in order.
    // Thread-safe.
    static void injectTouch(int fingerId, TouchPhase phase, Vec2 position);
    static void injectMouse(const std::string& action, Vec2 position, int button = 0);  // "down", "move", "up"
    static void injectKey(Key key, bool down);
    static void injectWheel(Vec2 notches);
    static void injectPadButton(PadButton b, bool down);
    static void injectPadStick(Vec2 stick);          // -1..1 each axis, x right, y up
    static void injectPadConnected(bool connected);  // a controller plugged in / out

    // A file dropped onto the window (its path), as the window's drop event gives it.
    static void injectDrop(const std::string& file);

    // The files dropped onto the window since the previous frame, in order; gone next frame.
    static const std::vector<std::string>& droppedFiles();

    // Engine only.
    static void beginFrame();                     // ages the previous frame's state, applies injected input
    static void handleEvent(const SDL_Event& e);  // window backend
    static void reset();
    static void setTouchSupported(bool s);
};

}  // namespace eng
