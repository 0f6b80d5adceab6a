#pragma once
// The touch framework: each frame it reads the first touch, picks the object under a new touch
// and turns the touch's life into begin / moved / ended calls on that object's KVBaseInteractive.
// One object is never held by two touches. The base class works in the main camera's world
// units; KVPuzzleFunFramework works in screen pixels (boards on a screen-overlay canvas).
//
// The touch is the engine's pointer (eng::Input::pointer()): a finger or the mouse, whichever went
// down first, so the ban, the first touch only and the held list hold for both alike.
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/input/Input.h"

namespace eng {
class Collider2D;
}

namespace Kestrova::Util {

// Tap to place is a play aid: whether it is on and the mark a picked piece wears (its glow, an
// object that follows the piece) come from the play-aids layer, which installs them as the
// program starts. Until then it is off.
struct TapPlacing {
    bool (*on)() = nullptr;
    eng::SceneObject* (*mark)(eng::SceneObject* piece) = nullptr;
    // Keeps the mark inside lo..hi (the framework's units) this frame.
    void (*keepMarkWithin)(eng::SceneObject* mark, eng::Vec2 lo, eng::Vec2 hi) = nullptr;
};

class KVBaseFramework : public eng::Component {
    ENG_COMPONENT(KVBaseFramework)
public:
    static constexpr int kSlots = 20;

    static inline bool isTouchBen = false;
    static inline bool isTouchClear = false;
    static inline int nMaxTouchCount = 0;
    static inline eng::Vec2 curTouchPos{};

    // What each finger holds, and the held objects; a held one that is destroyed reads as empty.
    std::array<eng::Weak<eng::Collider2D>, kSlots> hits{};
    eng::Weak<eng::Collider2D> hit;
    eng::Collider2D* const hitDummy = nullptr;
    std::vector<eng::Weak<eng::SceneObject>> touchObjs;
    eng::Vec3 screenBoundMin;
    eng::Vec3 screenBoundMax;

    void awake() override;
    void update() override;
    // Keeps a tap-picked piece, grown this frame, inside the window before the frame is drawn.
    void lateUpdate() override;
    void onDestroy() override;
    // Runs before every other component's update, so pieces see this frame's touch.
    int executionOrder() const override { return -1000; }

    void InputTouch();
    void InputTouchEditor();  // the same step as InputTouch(): the mouse is the pointer too
    void TouchClear();
    static void TouchBen(float time);

    virtual void OnTouchBegin(const eng::Touch& touch);
    virtual void TouchBeginAction(const eng::Touch& touch);
    virtual void OnTouchDrag(const eng::Touch& touch);
    virtual void TouchDragAction(const eng::Touch& touch);
    virtual void OnTouchEnd(const eng::Touch& touch);
    virtual void TouchEndAction(const eng::Touch& touch);

    // Tap to place (a parents' choice, off by default): a touch that never leaves the tap slop on a
    // piece that allows it (KVBaseInteractive::CanTapPlace) keeps the piece picked, lifted and
    // glowing, without its end call. The next touch carries that piece: it moves to the finger at
    // once and its end is the piece's drop, judged as any drop. A touch that begins on another
    // such piece puts the picked one back first (its end call where it lies) and picks as usual.
    // Switching the choice off puts a picked piece back.
    static constexpr float kTapSlop = 0.04f;  // of the screen's height: how far a tap may wander
    eng::Collider2D* TapPicked() const;
    // Tap to place is a play aid, installed by the play-aids layer (see TapPlacing).
    static inline TapPlacing tapPlacing{};
    // True only while the end call of a touch that was a tap runs (it never went beyond the tap
    // slop and carried no tap-picked piece): such a touch is no drop.
    static bool EndingIsTap() { return endingIsTap_; }

protected:
    // The slot of a finger; ids outside the table share no slot (null).
    eng::Weak<eng::Collider2D>* slot(int fingerId);
    // Picks at a point in this framework's units and registers the touch (steps 2-5 of a begin).
    void registerBegin(const eng::Touch& touch, eng::Vec2 point);
    // Top-most enabled pick shape at the point (world units of the picked shapes), or null.
    static eng::Collider2D* pickAt(eng::Vec2 point);
    static eng::Vec2 toWorld(eng::Vec2 screen);
    // A screen position in this framework's units.
    virtual eng::Vec2 toUnits(eng::Vec2 screen) const { return toWorld(screen); }
    // Whether the handled touch has stayed within the tap slop of where it began, this position
    // included (a touch that wandered off and came back is a drag).
    bool withinTapSlop(const eng::Touch& touch);

private:
    // True when the touch took over the tap-picked piece (and the begin is handled).
    bool carryTapPicked(const eng::Touch& touch, eng::Vec2 point, eng::Collider2D* picked);
    // True when the ending touch was a tap that picked its piece (and no end call is due).
    bool keepTapPicked(const eng::Touch& touch, eng::Collider2D* held);
    void putBackTapPicked();
    void checkTapPicked();
    // Moves a tap-picked piece that grew past an edge of the screen back into view, and keeps its
    // mark inside the screen as far as the piece allows.
    void keepInView(eng::SceneObject* o) const;

    static inline bool endingIsTap_ = false;
    eng::Weak<eng::Collider2D> tapPicked_;
    eng::Weak<eng::SceneObject> tapGlow_;
    eng::Vec2 beganAt_{};    // screen pixels where the handled touch began
    bool carrying_ = false;  // the handled touch carries a tap-picked piece
    bool wandered_ = false;  // the handled touch went beyond the tap slop
};

class KVPuzzleFunFramework : public KVBaseFramework {
    ENG_COMPONENT(KVPuzzleFunFramework)
public:
    void OnTouchBegin(const eng::Touch& touch) override;
    void OnTouchDrag(const eng::Touch& touch) override;
    void OnTouchEnd(const eng::Touch& touch) override;
    void TouchEndAction(const eng::Touch& touch) override;

protected:
    eng::Vec2 toUnits(eng::Vec2 screen) const override { return screen; }
};

}  // namespace Kestrova::Util
