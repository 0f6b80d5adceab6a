#pragma once
// One jigsaw piece: a UI rectangle whose first child shows its part of the board picture. In its
// layout it lies at its place with its pick shape off; in the list it is tilted and pickable; a
// touch carries it under the manager's `canvas`, and held within correctDistance of its place it
// snaps in (while still held) with a sparkle.
//
// Positions are world units of the board's layer (the main camera's, through a camera canvas).
// correctPos is the piece's world position in its layout, taken when the piece first becomes
// active and kept in step with its layout afterwards (so a resized window moves the place with
// the board).
//
// To the kit the piece is a kit::Piece whose place is its layout (PuzzleLayout, the board). It is
// carried under its game's carry layer, snaps within its game's SnapDistance, and goes back into
// the list at once when let go unplaced (a tap with no "wrong" and no miss). It reports to its
// kit::Game; the board's picture is handed to the pieces by the game (puzzlePicture).
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "game/games/common/Drop.h"
#include "game/games/common/Pieces.h"
#include "game/games/common/PlayAidsLayer.h"
#include "game/touch/KVBaseInteractive.h"

namespace eng {
class BoxCollider2D;
class Texture;
}  // namespace eng

class Puzzle : public Kestrova::Util::KVBaseInteractive, public kit::MissCountingPiece {
    ENG_COMPONENT(Puzzle)
public:
    float scaleSpeed = 6;   // per second, relative: the pick animation's growth rate (must be > 0)
    float rotateSpeed = 5;  // degrees per frame
    eng::RoutineHandle scaleRoutine{};
    int SiblingIndex = 0;
    bool isCorrect = false;
    eng::Vec3 correctPos{};
    // The picture every piece shows: the current board's, set by the game when it loads a board
    // (shown by pieces as they are enabled). Cleared when a piece is destroyed.
    static inline std::shared_ptr<eng::Texture> puzzlePicture;
    eng::BoxCollider2D* boxCol = nullptr;
    float rotateAngle = 0;
    float height = 0;

    void reflect(eng::Fields& f) override;
    void awake() override;
    void onEnable() override;
    void update() override;

    void TouchBegenEvent() override;
    void TouchMovedEvent() override;
    void TouchEndedEvent() override;

    void SetRotatePuzzle(float angle);
    void PuzzleCorrect();
    eng::Routine corPuzzlePickAnim();

    // correctPos brought up to date with the layout's current placement.
    eng::Vec3 CorrectPosNow();
    // The same without keeping it.
    eng::Vec3 CorrectPosNow() const;

    bool CanTapPlace() const override { return !isCorrect; }
    // The snap distance for this piece now: the game's, grown by the helping hand.
    float SnapDistance() const;

    // kit::Piece
    Kestrova::Util::KVBaseInteractive* Interactive() override { return this; }
    bool CanPick() const override;
    bool BelongsTo(const kit::Place& place) const override;
    eng::Vec3 RestPoint() const override;
    bool IsPlaced() const override { return isCorrect; }

private:
    eng::Weak<eng::SceneObject> home_;  // the layout the piece belongs to
    eng::Vec3 homeLocal_{};             // its place in the layout's local units
    kit::RestPose rest_{};              // its slot in the list, taken at the pick
    bool held_ = false;
};
