#pragma once
// One road tile of a road map. It stands at its place in the map (its gap) until the board
// chooses it; a chosen tile flies to its slot at the waiting scale 40, is dragged back by the
// child and either stays in its gap (dropped while it overlaps its own answer area) or returns to
// its slot.
//
// The tile's own image is a highlight (fully transparent while the tile lies still); its first
// child's image is the road picture. While held they are drawn at orders 201 / 202, above every
// other tile (100 / 200) and the map (0) of the board's canvas.
//
// Positions are local to the tile's parent (the board's tile group, laid out like the slots'
// group); touches come from the touch framework in the board's world units.
//
// To the kit the tile is a piece whose place is the answer area with its choice order; its drop is
// judged at release by the overlap rule, a wrong one flies back to the slot, a tap (no drag) flies
// back with no "wrong". It tells its game (kit::Game) of picks and drops.
#include "engine/core/Component.h"
#include "game/games/common/Drop.h"
#include "game/games/common/Pieces.h"
#include "game/games/common/PlayAidsLayer.h"
#include "game/touch/KVBaseInteractive.h"

namespace eng {
class BoxCollider2D;
class Image;
}  // namespace eng

class TilePuzzle : public Kestrova::Util::KVBaseInteractive, public kit::MissCountingPiece {
    ENG_COMPONENT(TilePuzzle)
public:
    static constexpr float kWaitingScale = 40;
    static constexpr int kOrderStill = 100, kOrderStillChild = 200;
    static constexpr int kOrderHeld = 201, kOrderHeldChild = 202;

    eng::BoxCollider2D* boxCol = nullptr;
    int idx = -1;
    eng::Vec3 correctPos{};
    eng::Vec3 oldPos{};
    float correctScale = 1;
    float oldScale = 1;
    bool isCorrect = false;
    bool isSelected = false;
    eng::Image* spr = nullptr;
    eng::Image* sprChild = nullptr;

    void reflect(eng::Fields& f) override;
    void awake() override;

    void TouchBegenEvent() override;
    void TouchMovedEvent() override;
    void TouchEndedEvent() override;
    bool CanTapPlace() const override { return isSelected; }
    void onTriggerEnter2D(eng::Collider2D* other) override;
    void onTriggerExit2D(eng::Collider2D* other) override;

    void InitMove(eng::Vec3 _targetPos);
    eng::Routine corInitMove(eng::Vec3 _targetPos);
    void SelectBen(bool isBen) { isSelected = !isBen; }
    void SetIdx(int i) { idx = i; }
    int GetIdx() const { return idx; }

    // True while a fly-in or a fly-back moves the tile.
    bool IsMoving() const;

    // kit::Piece
    Kestrova::Util::KVBaseInteractive* Interactive() override { return this; }
    bool CanPick() const override;
    bool BelongsTo(const kit::Place& place) const override;
    eng::Vec3 RestPoint() const override;
    // True once the tile lies in its gap for good.
    bool IsPlaced() const override { return placed_; }

private:
    void SetDrawOrder(bool held);
    // Stops a fly-in or fly-back that is still moving the tile; a stopped fly-in leaves the tile
    // with its slot as the place to return to.
    void StopMoving();

    kit::DropJudge judge_{kit::DropRule::OverlapsAtRelease};
    eng::RoutineHandle moveRoutine_{};
    eng::RoutineHandle flyBackRoutine_{};
    eng::Vec3 flyTarget_{};
    bool placed_ = false;
};
