#pragma once
// One sticker of the list. In the list it lies at its slot, slightly smaller (oldScale) and tilted
// (oldRotate); a touch carries it out of the list to the board's root canvas, where it grows to
// full size and follows the finger. Let go, it sticks when its area overlaps the inner area of its
// own place (StickerTargetPuzzle with the same puzzleIdx); otherwise it goes back to the slot it
// came from, even if the list scrolled meanwhile.
//
// Release timing (the stay contact of the physics step decides):
//   | frame | touch framework (update)   | physics step                     | routines        |
//   |-------|----------------------------|----------------------------------|-----------------|
//   | F     | ended: isTouched = false   | stay on its own place: DoCorrect | -               |
//   | F + 1 |                            |                                  | not placed: the |
//   |       |                            |                                  | drop is wrong   |
// This is the kit's after-release drop rule; a tap (no drag) goes back into the list with no
// "wrong" and counts no miss. The sticker is a kit::Piece whose place is the StickerTargetPuzzle
// with its number; it is carried under its game's carry layer and reports to its kit::Game.
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "game/games/common/Drop.h"
#include "game/games/common/Pieces.h"
#include "game/games/common/PlayAidsLayer.h"
#include "game/touch/KVBaseInteractive.h"

namespace eng {
class BoxCollider2D;
}
class StickerTargetPuzzle;

class StickerPuzzle : public Kestrova::Util::KVBaseInteractive, public kit::MissCountingPiece {
    ENG_COMPONENT(StickerPuzzle)
public:
    float scaleSpeed = 8;  // per second, relative: the pick-up animation's growth rate
    eng::BoxCollider2D* boxCol = nullptr;
    int SiblingIndex = 0;
    // Its pose in the list: x scale and tilt (degrees). Taken from the transform when created,
    // unless the template gives them (the board generator sets no transform scale).
    float oldScale = std::numeric_limits<float>::quiet_NaN();
    float oldRotate = std::numeric_limits<float>::quiet_NaN();
    int puzzleIdx = 0;  // the number of its place
    bool isCorrect = false;
    eng::RoutineHandle scaleRoutine{};
    bool isTouched = false;
    float height = 0;

    void reflect(eng::Fields& f) override;
    void awake() override;
    void start() override;

    void TouchBegenEvent() override;
    void TouchMovedEvent() override;
    void TouchEndedEvent() override;
    void onTriggerStay2D(eng::Collider2D* other) override;

    bool CanTapPlace() const override { return !isCorrect; }

    eng::Routine corPuzzlePickAnim();
    eng::Routine corTouchEndedEvent();
    void DoCorrect(eng::Collider2D* other);

    // kit::Piece
    Kestrova::Util::KVBaseInteractive* Interactive() override { return this; }
    bool CanPick() const override;
    bool BelongsTo(const kit::Place& place) const override;
    eng::Vec3 RestPoint() const override;
    bool IsPlaced() const override { return isCorrect; }
    // The place it was put on, once placed.
    eng::SceneObject* PlacedOn() const { return placedOn_.get(); }

private:
    void stopPickAnim();
    // The helping hand: after enough misses its place catches more and glows.
    void helpAfterMiss();
    kit::DropJudge judge_{kit::DropRule::OverlapsAfterRelease};
    kit::RestPose rest_{};  // its slot in the list, taken at the pick
    eng::Weak<eng::SceneObject> placedOn_;
};
