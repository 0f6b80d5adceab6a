#pragma once
// One piece of the object puzzle: a UI image of one part of the object, under the board's
// "objects". It is created sitting on its place (targetObj), flies out to its scattered spot
// (oldPos, tilted by oldRotate, at 0.7 of its size) while invisible and untouchable, and then
// waits. Held, it grows to full size, stands upright and only its own place listens for it; let go
// over the inner area of its place it is placed (the place shows the finished part and the piece
// goes), anywhere else it jumps back to its scattered spot.
//
// Units: local positions are the board canvas's units (pixels of the 1280 x 720 layout), so the
// intro's end distance of 10 is a few pixels.
//
// Release, frame by frame (N = the frame the finger lifts):
//   | frame | touch framework (update)           | contacts (Physics phase)               |
//   | N     | TouchEndedEvent: isTouched = false | stay on its place's area -> DoCorrect  |
//   | N + 1 | release routine: not placed -> wrong drop, back to the scattered spot       |
// This is the kit's after-release drop rule; a tap (no drag) goes back to the scattered spot with
// no "wrong". The piece is a kit::Piece whose place is the TargetPuzzle with its number, and it
// tells its game (kit::Game) of picks, drops and its end.
#include "engine/core/Component.h"
#include "game/games/common/Drop.h"
#include "game/games/common/Pieces.h"
#include "game/games/common/PlayAidsLayer.h"
#include "game/touch/KVBaseInteractive.h"

namespace eng {
class BoxCollider2D;
class Image;
}  // namespace eng

class ObjectPuzzle : public Kestrova::Util::KVBaseInteractive, public kit::MissCountingPiece {
    ENG_COMPONENT(ObjectPuzzle)
public:
    static constexpr float kScatterScale = 0.7f;
    static constexpr float kIntroEndDistance = 10.0f;

    eng::BoxCollider2D* boxCol = nullptr;
    eng::Vec3 oldPos{};
    float oldRotate = 0;
    eng::SceneObject* targetObj = nullptr;
    float introSpeed = 7;
    float scaleSpeed = 5;
    int puzzleIdx = 0;
    bool isCorrect = false;
    bool isTouched = false;

    void reflect(eng::Fields& f) override;
    void awake() override;
    void start() override;
    void onDestroy() override;

    void TouchBegenEvent() override;
    void TouchMovedEvent() override;
    void TouchEndedEvent() override;
    bool CanTapPlace() const override { return !isCorrect; }
    void onTriggerEnter2D(eng::Collider2D* other) override;
    void onTriggerStay2D(eng::Collider2D* other) override;

    eng::Routine corIntroAnim();
    eng::Routine corTouchScale(float targetScale);
    eng::Routine corTouchEndedEvent();
    void DoCorrect(eng::Collider2D* other);
    void SetPuzzleIdx(int idx) { puzzleIdx = idx; }

    // True from creation until the piece rests on its scattered spot, touchable.
    bool InIntro() const { return inIntro_; }

    // kit::Piece
    Kestrova::Util::KVBaseInteractive* Interactive() override { return this; }
    bool CanPick() const override;
    bool BelongsTo(const kit::Place& place) const override;
    eng::Vec3 RestPoint() const override;
    bool IsPlaced() const override { return isCorrect; }

private:
    void SetAlpha(float a);
    // Places the piece when `other` is its own place's area and the piece was just let go.
    void CheckPlace(eng::Collider2D* other);
    kit::RestPose Rest() const;
    kit::DropJudge judge_{kit::DropRule::OverlapsAfterRelease};
    eng::RoutineHandle scaleRoutine_{};
    bool inIntro_ = true;
};
