/*
 * Turns window events and injected ones into input state that stays fixed for a whole frame.
 * handleEvent() and the inject functions only queue; beginFrame() ages last frame's state, applies
 * the window queue and then the injected one through apply(), copies the fingers into the touch
 * list and chooses the pointer. The getters read that result until the next beginFrame(), so a
 * frame's window events must be handed over before it. Everything lives in one State, of which
 * just the injected events and pending drops are guarded by injectMutex; the rest is for a single
 * thread.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

#include "engine/render/Screen.h"

namespace eng {

// The text for Canceled is spelled "cancelled", with two l's, unlike the enumerator; code that
// compares these names has to match that.
const char* touchPhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Canceled: return "cancelled";
    }
    return "began";
}

namespace {

// A finger stays in the list through the frame that reports it Ended or Canceled, and the
// following beginFrame() removes it. lastPos is where it stood when the frame began, so pos -
// lastPos is the frame's movement.
struct Finger {
    int64_t deviceId;  // SDL finger id or injected id
    int fingerId;      // small id handed to the game, reused after release
    Vec2 pos, lastPos;
    TouchPhase phase;
    bool upPending = false;  // went up in the same frame it went down: report Ended next frame
    // The same one-frame delay for a finger cancelled in the frame it went down.
    bool cancelPending = false;
    uint64_t downSeq = 0;  // order of the press among every press of any device
};

// The mouse's left button as one more finger (see Input::pointer()).
struct MouseFinger {
    bool active = false;
    Vec2 pos, lastPos;
    TouchPhase phase = TouchPhase::Began;
    bool upPending = false;
    uint64_t downSeq = 0;
    // A press that came while the last one was still being reported (a double click in one slow
    // frame): it begins in the next frame, and ends in the one after when it was released too.
    bool repress = false, repressUp = false;
    Vec2 repressPos;
    // Where the mouse went after the press within the press's own frame: the press is reported
    // where it happened, the way there in the next frame.
    bool hasNext = false;
    Vec2 nextPos;
};

// Who owns the pointer gesture.
enum class Owner { None, Mouse, Finger };

// Real and injected input share these kinds, so both go through the same code in apply().
enum class EvKind {
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel,
    MouseDown,
    MouseMove,
    MouseUp,
    Wheel,
    KeyDown,
    KeyUp,
    PadDown,
    PadUp,
    PadStick,
    PadAdded,
    PadRemoved
};
// Which fields count depends on the kind: id is the finger or controller, pos a screen point,
// wheel notches or a stick position, and button, key and pad belong to their own kinds.
struct Ev {
    EvKind kind;
    int64_t id = 0;
    Vec2 pos;  // wheel: the notches
    int button = 0;
    Key key = Key::Other;
    PadButton pad = PadButton::A;
};

// Sizes the button arrays, so Count has to stay the last enumerator of PadButton.
constexpr int kPadButtons = static_cast<int>(PadButton::Count);

// One controller: what it holds and where its stick leans.
struct Pad {
    bool held[kPadButtons] = {};
    Vec2 stick;
};

// SDL numbers its joystick instances from 0 up, so -1 cannot collide with a real controller.
constexpr int64_t kInjectedPad = -1;

struct State {
    std::vector<Finger> fingers;
    std::vector<Touch> touches;
    bool touchSupported = false;
    bool mousePresent = true;
    Vec2 mouse;
    // The held flags persist from frame to frame, while the down and up flags mark changes and are
    // wiped by beginFrame(). Both marks can be set in one frame when a click starts and ends
    // between two frames. Keys and pad buttons follow the same scheme.
    bool mouseHeld[3] = {}, mouseDown[3] = {}, mouseUp[3] = {};
    Vec2 wheel;
    static constexpr int kKeys = static_cast<int>(Key::Count);
    bool keyHeld[kKeys] = {}, keyDown[kKeys] = {}, keyUp[kKeys] = {};
    bool padDown[kPadButtons] = {}, padUp[kPadButtons] = {};
    std::map<int64_t, Pad> pads;  // by SDL joystick instance id (kInjectedPad: automation's)
    bool anyDown = false;
    MouseFinger mouseFinger;
    Owner owner = Owner::None;
    int64_t ownerDevice = 0;  // the owning finger's device id
    std::optional<Touch> pointer;
    // Incremented before use, so the first press gets 1 and choosePointer() can use 0 for "no
    // candidate yet".
    uint64_t downSeq = 0;
    std::deque<Ev> frameEvents;  // window events of this frame
    std::mutex injectMutex;
    std::deque<Ev> injected;
    std::vector<std::string> dropsPending;  // under injectMutex
    std::vector<std::string> drops;         // this frame's
};
State& st() {
    static State s;
    return s;
}

// Gives the smallest id not in use: with 0 and 2 taken it returns 1. A finger that is being
// reported as Ended still holds its id.
int freeFingerId() {
    for (int id = 0;; ++id) {
        bool used = false;
        for (auto& f : st().fingers)
            if (f.fingerId == id) used = true;
        if (!used) return id;
    }
}

bool padHeldAnywhere(PadButton b) {
    for (auto& [id, p] : st().pads)
        if (p.held[static_cast<int>(b)]) return true;
    return false;
}

// Marks a down or up only when the held state really changes, so repeating the same state does
// nothing. Does not touch anyDown; setPad() sets that itself.
void setKey(Key key, bool down) {
    State& s = st();
    int k = static_cast<int>(key);
    if (down && !s.keyHeld[k]) s.keyDown[k] = true;
    if (!down && s.keyHeld[k]) s.keyUp[k] = true;
    s.keyHeld[k] = down;
}

// One controller's button changes; the merged state changes when the first controller presses it
// or the last one lets it go. B is the back key as well.
void setPad(Pad& pad, PadButton b, bool down) {
    State& s = st();
    int i = static_cast<int>(b);
    if (pad.held[i] == down) return;
    // Compared before and after the change across all controllers: when two hold A and one lets
    // go, both answers are true and no release is reported. This needs `pad` to be an entry of
    // s.pads, because that map is what gets searched.
    bool before = padHeldAnywhere(b);
    pad.held[i] = down;
    bool after = padHeldAnywhere(b);
    if (before == after) return;
    (after ? s.padDown : s.padUp)[i] = true;
    if (after) s.anyDown = true;
    if (b == PadButton::B) setKey(Key::Back, after);
}

// Applies one queued event to the state. beginFrame() must have aged the fingers and wiped the
// down and up marks before the first call of a frame, since phases are judged here as "began this
// frame" or "was already down".
void apply(const Ev& e) {
    State& s = st();
    switch (e.kind) {
        case EvKind::TouchDown: {
            s.touchSupported = true;
            // A second press with an id that is still listed is dropped; two entries with one
            // device id would both follow its moves and releases.
            for (auto& f : s.fingers)
                if (f.deviceId == e.id) return;
            Finger f{e.id, freeFingerId(), e.pos, e.pos, TouchPhase::Began};
            f.downSeq = ++s.downSeq;
            s.fingers.push_back(f);
            break;
        }
        case EvKind::TouchMove:
            for (auto& f : s.fingers)
                if (f.deviceId == e.id && f.phase != TouchPhase::Ended && f.phase != TouchPhase::Canceled) {
                    f.pos = e.pos;
                    // A finger that went down this frame keeps Began so the press is not lost; the
                    // move shows in its position and delta instead.
                    if (f.phase != TouchPhase::Began) f.phase = TouchPhase::Moved;
                }
            break;
        case EvKind::TouchUp:
        case EvKind::TouchCancel:
            for (auto& f : s.fingers)
                if (f.deviceId == e.id) {
                    f.pos = e.pos;
                    bool cancel = e.kind == EvKind::TouchCancel;
                    // A tap within one frame stays Began now and beginFrame() turns it into Ended
                    // or Canceled next frame. Switching the phase here would hide the press from
                    // anything that looks for Began.
                    if (f.phase == TouchPhase::Began) {
                        (cancel ? f.cancelPending : f.upPending) = true;
                    } else {
                        f.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
                    }
                }
            break;
        case EvKind::MouseDown:
            s.mouse = e.pos;
            if (MouseFinger& m = s.mouseFinger; e.button == 0) {
                if (!m.active) {
                    // Assigning the whole struct also resets the fields not named here, so no
                    // waiting press or stored move survives from an earlier click.
                    m = {true, e.pos, e.pos, TouchPhase::Began, false, ++s.downSeq};
                } else if (m.upPending || m.phase == TouchPhase::Ended) {
                    // The last click is still being reported, so this press waits for
                    // beginFrame(). Only one press can wait: a further one overwrites its position
                    // and counts as not yet released.
                    m.repress = true;
                    m.repressUp = false;
                    m.repressPos = e.pos;
                }
            }
            if (e.button >= 0 && e.button < 3) {
                // The button flags follow the events at once, without the waiting that mouseFinger
                // does, so on quick clicks they can run ahead of the pointer.
                if (!s.mouseHeld[e.button]) s.mouseDown[e.button] = true;
                s.mouseHeld[e.button] = true;
            }
            break;
        case EvKind::MouseMove:
            s.mouse = e.pos;
            // Once the release is known, moves change s.mouse only, so the gesture ends where the
            // button was let go.
            if (MouseFinger& m = s.mouseFinger; m.active && !m.upPending && m.phase != TouchPhase::Ended) {
                if (m.phase == TouchPhase::Began) {
                    m.hasNext = true;
                    m.nextPos = e.pos;
                } else {
                    m.pos = e.pos;
                    m.phase = TouchPhase::Moved;
                }
            }
            break;
        case EvKind::Wheel: s.wheel += e.pos; break;
        case EvKind::MouseUp:
            s.mouse = e.pos;
            if (MouseFinger& m = s.mouseFinger; e.button == 0 && m.active) {
                // Four events in one frame (down, up, down, up) play out as Began in that frame,
                // Ended in the next, Began again in the third and Ended in the fourth. The second
                // release belongs to the waiting press, hence this test comes first.
                if (m.repress) {
                    m.repressUp = true;
                } else if (!m.upPending && m.phase != TouchPhase::Ended) {
                    if (m.phase == TouchPhase::Began) {
                        m.upPending = true;
                        m.hasNext = true;
                        m.nextPos = e.pos;
                    } else {
                        m.pos = e.pos;
                        m.phase = TouchPhase::Ended;
                    }
                }
            }
            if (e.button >= 0 && e.button < 3) {
                if (s.mouseHeld[e.button]) s.mouseUp[e.button] = true;
                s.mouseHeld[e.button] = false;
            }
            break;
        case EvKind::KeyDown: {
            int k = static_cast<int>(e.key);
            if (!s.keyHeld[k]) s.keyDown[k] = true;
            s.keyHeld[k] = true;
            // Set even if the key was held already, which an injected key can cause; handleEvent()
            // drops the repeats that come from the window.
            s.anyDown = true;
            break;
        }
        case EvKind::KeyUp: {
            int k = static_cast<int>(e.key);
            if (s.keyHeld[k]) s.keyUp[k] = true;
            s.keyHeld[k] = false;
            break;
        }
        case EvKind::PadDown:
        // Indexing creates a missing entry, so a button from a controller that is not in the map
        // adds it, and gamepadCount() counts it.
        case EvKind::PadUp: setPad(s.pads[e.id], e.pad, e.kind == EvKind::PadDown); break;
        case EvKind::PadStick: {
            Pad& p = s.pads[e.id];
            p.stick = e.pos;
            // Past 0.6 presses a direction, under 0.3 releases it: a resting stick never drifts.
            auto lean = [&](PadButton b, float v) {
                // Between the two limits the direction keeps its state: 0.7 presses, falling back
                // to 0.5 still holds, 0.2 releases. A single limit would flicker when the stick
                // hovers around it.
                bool held = p.held[static_cast<int>(b)];
                if (!held && v > 0.6f) setPad(p, b, true);
                if (held && v < 0.3f) setPad(p, b, false);
            };
            // Opposite directions get the same axis with its sign turned, so a jump from 0.8 to
            // -0.8 releases right and then presses left in one event.
            lean(PadButton::StickRight, e.pos.x);
            lean(PadButton::StickLeft, -e.pos.x);
            lean(PadButton::StickUp, e.pos.y);
            lean(PadButton::StickDown, -e.pos.y);
            break;
        }
        // The indexing is the whole effect: it inserts an idle controller, or leaves an existing
        // one as it is.
        case EvKind::PadAdded: s.pads[e.id]; break;
        case EvKind::PadRemoved:
            if (auto it = s.pads.find(e.id); it != s.pads.end()) {
                // Letting go of every button first reports the releases, the back key's included,
                // that would otherwise stay held. The controller must still be in the map while
                // this runs, because setPad() compares the merged state through it.
                for (int b = 0; b < kPadButtons; ++b) setPad(it->second, static_cast<PadButton>(b), false);
                s.pads.erase(it);
            }
            break;
    }
}

// Keys without an entry here all become Key::Other. They share one held flag, yet still count for
// anyKeyOrPadDown().
Key mapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_AC_BACK: return Key::Back;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_F11: return Key::F11;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_TAB: return Key::Tab;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return Key::Shift;
        case SDLK_0:
        case SDLK_KP_0: return Key::Digit0;
        case SDLK_PLUS:
        // The equals key counts as plus, since on common layouts plus is the shifted character of
        // that key and the keycode ignores shift.
        case SDLK_EQUALS:
        case SDLK_KP_PLUS: return Key::Plus;
        case SDLK_MINUS:
        case SDLK_KP_MINUS: return Key::Minus;
        default: break;
    }
    // Relies on Digit1 to Digit9 being consecutive in Key, as SDL's codes are: SDLK_4 is 3 past
    // SDLK_1 and gives Digit4. Zero has its own cases above because SDL puts the keypad's 0 after
    // its 9.
    if (k >= SDLK_1 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit1) + (k - SDLK_1));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<Key>(static_cast<int>(Key::Digit1) + (k - SDLK_KP_1));
    return Key::Other;
}

// After this frame's events: the owner keeps the gesture while it is down; with no owner, the
// device pressed first among those pressed this frame takes it.
void choosePointer() {
    State& s = st();
    const Finger* owned = nullptr;
    if (s.owner == Owner::Finger) {
        for (auto& f : s.fingers)
            if (f.deviceId == s.ownerDevice) owned = &f;
        // The finger is gone from the list, which happens the frame after its Ended or Canceled
        // was reported, so the pointer delivers that last phase too.
        if (!owned) s.owner = Owner::None;
    } else if (s.owner == Owner::Mouse && !s.mouseFinger.active) {
        s.owner = Owner::None;
    }
    // Only devices in phase Began compete. A second finger that was already resting when the owner
    // let go does not take over halfway through its own touch.
    if (s.owner == Owner::None) {
        uint64_t first = 0;
        if (s.mouseFinger.active && s.mouseFinger.phase == TouchPhase::Began) {
            first = s.mouseFinger.downSeq;
            s.owner = Owner::Mouse;
        }
        for (auto& f : s.fingers)
            if (f.phase == TouchPhase::Began && (first == 0 || f.downSeq < first)) {
                first = f.downSeq;
                s.owner = Owner::Finger;
                s.ownerDevice = f.deviceId;
                owned = &f;
            }
    }
    s.pointer.reset();
    if (s.owner == Owner::Mouse) {
        const MouseFinger& m = s.mouseFinger;
        // The pointer has id 0 whichever device owns it; pointerIsMouse() tells the two apart.
        s.pointer = Touch{0, m.pos, m.pos - m.lastPos, m.phase};
    } else if (s.owner == Owner::Finger && owned) {
        s.pointer = Touch{0, owned->pos, owned->pos - owned->lastPos, owned->phase};
    }
}

// Buttons without a counterpart give nullopt and handleEvent() drops them. The four stick
// directions are missing here because apply() derives them from the stick's position.
std::optional<PadButton> mapPadButton(int b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
        default: return std::nullopt;
    }
}

// Window y grows downwards and screen y upwards: at a height of 720, y = 100 becomes 620.
Vec2 fromWindow(int x, int y) { return {static_cast<float>(x), Screen::size().y - static_cast<float>(y)}; }

}  // namespace

// Order matters throughout: ageing comes before the new events, or a press applied now would at
// once turn Stationary, and the touch list and pointer come last because they are built from the
// result.
void Input::beginFrame() {
    State& s = st();
    // Age last frame: released fingers go, the rest become stationary until they move.
    std::erase_if(s.fingers,
                  [](const Finger& f) { return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled; });
    for (auto& f : s.fingers) {
        // Taken before this frame's events move the finger, so that the delta covers exactly this
        // frame.
        f.lastPos = f.pos;
        if (f.upPending) {
            f.phase = TouchPhase::Ended;
            f.upPending = false;
        } else if (f.cancelPending) {
            f.phase = TouchPhase::Canceled;
            f.cancelPending = false;
        } else {
            f.phase = TouchPhase::Stationary;
        }
    }
    if (MouseFinger& m = s.mouseFinger; m.active) {
        if ((m.phase == TouchPhase::Ended || m.phase == TouchPhase::Canceled) && m.repress) {
            // The waiting press becomes a fresh one and carries its release along as upPending. It
            // takes its number before this frame's events are applied, so it ranks ahead of any
            // finger that goes down now.
            m = {true, m.repressPos, m.repressPos, TouchPhase::Began, m.repressUp, ++s.downSeq};
        } else if (m.phase == TouchPhase::Ended || m.phase == TouchPhase::Canceled) {
            m.active = false;
        } else {
            m.lastPos = m.pos;
            // A release stores a position even when the mouse stood still, so a real difference is
            // needed before calling it Moved.
            bool moved = m.hasNext && !(m.nextPos == m.pos);
            if (m.hasNext) m.pos = m.nextPos;
            m.hasNext = false;
            // A pending release wins over movement; the way to the release point then shows as the
            // delta of the Ended frame.
            m.phase = m.upPending ? TouchPhase::Ended : moved ? TouchPhase::Moved : TouchPhase::Stationary;
            m.upPending = false;
        }
    }
    for (int i = 0; i < 3; ++i) s.mouseDown[i] = s.mouseUp[i] = false;
    for (int i = 0; i < State::kKeys; ++i) s.keyDown[i] = s.keyUp[i] = false;
    for (int i = 0; i < kPadButtons; ++i) s.padDown[i] = s.padUp[i] = false;
    s.anyDown = false;
    s.wheel = {0, 0};

    for (auto& e : s.frameEvents) apply(e);
    s.frameEvents.clear();
    {
        // Held while the events are applied, so apply() must not call an inject function: the
        // mutex is not recursive and would deadlock.
        std::lock_guard lock(s.injectMutex);
        for (auto& e : s.injected) apply(e);
        s.injected.clear();
        s.drops = std::move(s.dropsPending);
        // A moved-from vector has unspecified contents, so it is emptied explicitly before new
        // drops are added.
        s.dropsPending.clear();
    }
    s.touches.clear();
    // A copy with deltas worked out, which getTouch() indexes; fingers ending this frame are
    // included.
    for (auto& f : s.fingers) s.touches.push_back({f.fingerId, f.pos, f.pos - f.lastPos, f.phase});
    choosePointer();
}

// Translates one SDL event into queued Ev entries in screen coordinates. Apart from opening and
// closing controllers and passing on dropped files it changes nothing the getters can see; that
// waits for beginFrame().
void Input::handleEvent(const SDL_Event& e) {
    State& s = st();
    Vec2 scr = Screen::size();
    switch (e.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives touches as fractions of the window with y downwards: y = 0.25 on a 720
            // high screen lands at 540.
            Vec2 p{e.tfinger.x * scr.x, (1.0f - e.tfinger.y) * scr.y};
            EvKind k = e.type == SDL_FINGERDOWN ? EvKind::TouchDown
                       : e.type == SDL_FINGERUP ? EvKind::TouchUp
                                                : EvKind::TouchMove;
            s.frameEvents.push_back({k, static_cast<int64_t>(e.tfinger.fingerId), p});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL can also report a touch as a mouse event under this id. Taking those too would
            // count one finger as both a touch and a click.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            s.frameEvents.push_back({e.type == SDL_MOUSEBUTTONDOWN ? EvKind::MouseDown : EvKind::MouseUp, 0,
                                     fromWindow(e.button.x, e.button.y),
                                     e.button.button == SDL_BUTTON_LEFT    ? 0
                                     : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                                           : 2});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            s.frameEvents.push_back({EvKind::MouseMove, 0, fromWindow(e.motion.x, e.motion.y)});
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // With a flipped wheel direction SDL reports the opposite sign; turning it back gives
            // the same meaning on every setup.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            s.frameEvents.push_back({EvKind::Wheel, 0, Vec2{e.wheel.preciseX, e.wheel.preciseY} * flip});
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped here, so holding a key does not set anyDown again and again.
            if (e.key.repeat) break;
            s.frameEvents.push_back(
                {e.type == SDL_KEYDOWN ? EvKind::KeyDown : EvKind::KeyUp, 0, {}, 0, mapKey(e.key.keysym.sym)});
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // The event names a device index; the controller is known by its instance id after.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                // SDL sends button and axis events for opened controllers only, so opening comes
                // first; one that fails to open is not counted.
                SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                s.frameEvents.push_back({EvKind::PadAdded, id});
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which)) SDL_GameControllerClose(c);
            // Here the event already carries the instance id, unlike the added event. The releases
            // of held buttons follow when apply() handles the removal.
            s.frameEvents.push_back({EvKind::PadRemoved, e.cdevice.which});
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto b = mapPadButton(e.cbutton.button)) {
                Ev ev{e.type == SDL_CONTROLLERBUTTONDOWN ? EvKind::PadDown : EvKind::PadUp, e.cbutton.which};
                ev.pad = *b;
                s.frameEvents.push_back(ev);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                // SDL reports one axis at a time, so the other half comes from the last known
                // position. The count() test avoids adding a controller to the map merely by
                // reading it.
                Vec2 stick = s.pads.count(e.caxis.which) ? s.pads[e.caxis.which].stick : Vec2{};
                // Pending stick events of this frame come first: read the latest one.
                for (auto& q : s.frameEvents)
                    if (q.kind == EvKind::PadStick && q.id == e.caxis.which) stick = q.pos;
                // The raw range is -32768 to 32767, so the far negative end comes out slightly
                // below -1 and is clamped.
                float v = std::clamp(e.caxis.value / 32767.0f, -1.0f, 1.0f);
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                    stick.x = v;
                else
                    stick.y = -v;  // SDL's y grows downwards
                s.frameEvents.push_back({EvKind::PadStick, e.caxis.which, stick});
            }
            break;
        case SDL_DROPFILE:
            if (e.drop.file) {
                // The path is copied into a std::string for this call, so SDL's buffer, which the
                // receiver must free, can go right after.
                injectDrop(e.drop.file);
                SDL_free(e.drop.file);
            }
            break;
        default: break;
    }
}

// Also the way in for files dropped on the window. They wait until the next beginFrame() and are
// listed by droppedFiles() for that one frame.
void Input::injectDrop(const std::string& file) {
    State& s = st();
    std::lock_guard lock(s.injectMutex);
    s.dropsPending.push_back(file);
}

const std::vector<std::string>& Input::droppedFiles() { return st().drops; }

// Forgets everything at once and reports no releases: held keys, buttons and fingers vanish
// without an up or Ended. Opened SDL controllers are not closed, and one that was dropped from the
// map returns with its next button or stick event. mousePresent is left as it is.
void Input::reset() {
    State& s = st();
    std::lock_guard lock(s.injectMutex);
    s.fingers.clear();
    s.touches.clear();
    s.frameEvents.clear();
    s.injected.clear();
    s.dropsPending.clear();
    s.drops.clear();
    s.touchSupported = false;
    s.mouseFinger = {};
    s.owner = Owner::None;
    s.ownerDevice = 0;
    s.pointer.reset();
    s.downSeq = 0;
    s.mouse = {};
    for (int i = 0; i < 3; ++i) s.mouseHeld[i] = s.mouseDown[i] = s.mouseUp[i] = false;
    for (int i = 0; i < State::kKeys; ++i) s.keyHeld[i] = s.keyDown[i] = s.keyUp[i] = false;
    for (int i = 0; i < kPadButtons; ++i) s.padDown[i] = s.padUp[i] = false;
    s.pads.clear();
    s.anyDown = false;
    s.wheel = {0, 0};
}

void Input::setTouchSupported(bool v) { st().touchSupported = v; }

int Input::touchCount() { return static_cast<int>(st().touches.size()); }
// An index outside the list gives a default Touch rather than an error.
Touch Input::getTouch(int index) {
    auto& t = st().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(index)];
}
const std::vector<Touch>& Input::touches() { return st().touches; }
bool Input::touchSupported() { return st().touchSupported; }
std::optional<Touch> Input::pointer() { return st().pointer; }
bool Input::pointerIsMouse() { return st().pointer && st().owner == Owner::Mouse; }
bool Input::mousePresent() { return st().mousePresent; }
Vec2 Input::mousePosition() { return st().mouse; }
bool Input::getMouseButtonDown(int b) { return b >= 0 && b < 3 && st().mouseDown[b]; }
bool Input::getMouseButton(int b) { return b >= 0 && b < 3 && st().mouseHeld[b]; }
bool Input::getMouseButtonUp(int b) { return b >= 0 && b < 3 && st().mouseUp[b]; }
Vec2 Input::mouseWheel() { return st().wheel; }
// The key indexes the array directly, without the range test that mouse and pad buttons get, so it
// must be below Key::Count.
bool Input::getKeyDown(Key k) { return st().keyDown[static_cast<int>(k)]; }
bool Input::getKey(Key k) { return st().keyHeld[static_cast<int>(k)]; }
bool Input::getKeyUp(Key k) { return st().keyUp[static_cast<int>(k)]; }
// Hides a press or release from whoever asks later in the frame. getKey() still reports the key as
// held, and anyKeyOrPadDown() is not affected.
void Input::useKey(Key k) { st().keyDown[static_cast<int>(k)] = st().keyUp[static_cast<int>(k)] = false; }

int Input::gamepadCount() { return static_cast<int>(st().pads.size()); }
bool Input::getPadButtonDown(PadButton b) { return b < PadButton::Count && st().padDown[static_cast<int>(b)]; }
bool Input::getPadButton(PadButton b) { return b < PadButton::Count && padHeldAnywhere(b); }
bool Input::getPadButtonUp(PadButton b) { return b < PadButton::Count && st().padUp[static_cast<int>(b)]; }
void Input::usePadButton(PadButton b) {
    if (b >= PadButton::Count) return;
    st().padDown[static_cast<int>(b)] = st().padUp[static_cast<int>(b)] = false;
    // setPad() mirrors B onto the back key, so using up one without the other would let the same
    // press act twice.
    if (b == PadButton::B) useKey(Key::Back);
}
bool Input::anyKeyOrPadDown() { return st().anyDown; }

namespace {
// Listed in PadButton's order, since the value is the index in both directions of the lookup. A
// new button needs its name at the same place.
const char* const kPadNames[kPadButtons] = {
    "a",       "b",         "x",         "y",          "back",     "start",      "leftshoulder", "rightshoulder",
    "dpad_up", "dpad_down", "dpad_left", "dpad_right", "stick_up", "stick_down", "stick_left",   "stick_right"};
void injectEv(Ev e) {
    std::lock_guard lock(st().injectMutex);
    st().injected.push_back(e);
}
}  // namespace

const char* padButtonName(PadButton b) { return b < PadButton::Count ? kPadNames[static_cast<int>(b)] : "?"; }
// The match is exact, including case; an unknown name gives nullopt.
std::optional<PadButton> padButtonNamed(const std::string& name) {
    for (int i = 0; i < kPadButtons; ++i)
        if (name == kPadNames[i]) return static_cast<PadButton>(i);
    return std::nullopt;
}

// Automation's controller is one more device: a button or stick injected while it is unplugged
// plugs it in first, as a controller that was there all along would behave.
void Input::injectPadButton(PadButton b, bool down) {
    Ev e{down ? EvKind::PadDown : EvKind::PadUp, kInjectedPad};
    e.pad = b;
    injectEv(e);
}
void Input::injectPadStick(Vec2 stick) {
    // Clamping does not remove NaN, and a NaN stick would fail both lean tests in apply() and
    // leave its directions stuck.
    if (!std::isfinite(stick.x) || !std::isfinite(stick.y)) return;
    injectEv({EvKind::PadStick, kInjectedPad, {std::clamp(stick.x, -1.0f, 1.0f), std::clamp(stick.y, -1.0f, 1.0f)}});
}
void Input::injectPadConnected(bool connected) {
    injectEv({connected ? EvKind::PadAdded : EvKind::PadRemoved, kInjectedPad});
}

// The position is taken as it is, in screen pixels with y upwards, unlike SDL's fractions. A move
// or release for a finger that was not pressed finds no entry in apply() and does nothing.
void Input::injectTouch(int fingerId, TouchPhase phase, Vec2 position) {
    EvKind k = EvKind::TouchMove;
    switch (phase) {
        case TouchPhase::Began: k = EvKind::TouchDown; break;
        case TouchPhase::Moved: k = EvKind::TouchMove; break;
        case TouchPhase::Stationary: return;  // nothing changes
        case TouchPhase::Ended: k = EvKind::TouchUp; break;
        case TouchPhase::Canceled: k = EvKind::TouchCancel; break;
    }
    std::lock_guard lock(st().injectMutex);
    // The offset sets injected fingers apart from the small ids a device may use: finger 3 becomes
    // 1099511627779, so it can be down together with a device's finger 3.
    st().injected.push_back({k, (int64_t(1) << 40) + fingerId, position});
}

void Input::injectMouse(const std::string& action, Vec2 position, int button) {
    // Any action other than "down" or "up" is taken as a move, for which the button has no
    // meaning.
    EvKind k = action == "down" ? EvKind::MouseDown : action == "up" ? EvKind::MouseUp : EvKind::MouseMove;
    std::lock_guard lock(st().injectMutex);
    st().injected.push_back({k, 0, position, button});
}

void Input::injectWheel(Vec2 notches) {
    // Wheel events of a frame are added up, so one bad value would spoil the whole frame's sum.
    if (!std::isfinite(notches.x) || !std::isfinite(notches.y)) return;
    std::lock_guard lock(st().injectMutex);
    st().injected.push_back({EvKind::Wheel, 0, notches});
}

// Injecting "down" for a key already held gives no second getKeyDown(); an "up" has to come in
// between.
void Input::injectKey(Key key, bool down) {
    std::lock_guard lock(st().injectMutex);
    st().injected.push_back({down ? EvKind::KeyDown : EvKind::KeyUp, 0, {}, 0, key});
}

}  // namespace eng
