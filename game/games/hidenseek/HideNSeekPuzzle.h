#pragma once
// One character piece of the hide-and-seek game.
//
// The piece's first child is its picture holder: it carries the piece's animation state machine
// (triggers "idle", "stop", "right", "wrong", transforms only) and its child 1 is the glow shown
// while the piece is held.
//
// States: resting (pickable) -> held (glow, "stop") -> dropped: found (back home, "right") or not
// (glides home in 1 s with touches ignored, "wrong"). Only a held piece reacts to moves and drops,
// so a release that arrives after the piece was already let go (a focus loss, then the finger
// lifting) is not judged twice. Touching the board while it shows this piece's hiding place marks
// the piece found; leaving the board again does not undo it.
//
// Positions are local to the piece's parent (the board template's canvas, in layout units).
//
// To the kit the character is a piece whose place is the board while it shows the character's
// hiding place; its drop follows the kit's touched-while-held rule and a wrong one glides home
// through the kit. A tap (no drag) is no drop: the character stands back at its start with no
// "wrong". It reports to its game (kit::Game) and asks it whether pieces are locked.
#include "engine/core/Component.h"
#include "game/games/common/Drop.h"
#include "game/games/common/Pieces.h"
#include "game/games/common/PlayAidsLayer.h"
#include "game/touch/KVBaseInteractive.h"

namespace eng {
class Collider2D;
}

class HideNSeekPuzzle : public Kestrova::Util::KVBaseInteractive, public kit::MissCountingPiece {
    ENG_COMPONENT(HideNSeekPuzzle)
public:
    static constexpr float kWrongMoveTime = 1.0f;  // seconds of the glide home after a wrong drop

    eng::Vec3 initPos{};
    bool touchBen = false;
    bool isCorrect = false;
    bool isTouch = false;
    int boardIdx = 0;
    eng::Vec3 oldPos{};
    eng::Vec3 oldPos_child{};
    eng::Vec3 oldRotate_child{};  // z holds the rotation in degrees
    eng::Collider2D* m_collider2D = nullptr;
    eng::SceneObject* glowObj = nullptr;

    void reflect(eng::Fields& f) override;
    void awake() override;

    void TouchBegenEvent() override;
    void TouchMovedEvent() override;
    void TouchEndedEvent() override;
    bool CanTapPlace() const override { return !touchBen; }
    void DoAnim() override;
    void onTriggerEnter2D(eng::Collider2D* other) override;
    void onTriggerStay2D(eng::Collider2D* other) override;

    void DoCorrect();
    void DoWrong();
    eng::Routine corWrongMove(float animTime);
    void RefreshPos();
    void RefreshObj();
    void RefreshCorrect() { isCorrect = false; }
    void AnimClear();
    // Switches the piece's own area on or off (picking and contacts).
    void SetColliderEnabled(bool on);

    // kit::Piece
    Kestrova::Util::KVBaseInteractive* Interactive() override { return this; }
    bool CanPick() const override;
    bool BelongsTo(const kit::Place& place) const override;
    eng::Vec3 RestPoint() const override;
    bool IsPlaced() const override { return false; }  // a found character goes back to play again

private:
    void CheckBoard(eng::Collider2D* other);
    void Trigger(const char* name);
    void ShowGlow(bool on);
    kit::DropJudge judge_{kit::DropRule::TouchedWhileHeld};
};
