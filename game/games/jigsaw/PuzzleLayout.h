#pragma once
// Lays out one prepared piece layout from the cutter's layout file (`data`, e.g. "Data/jigsaw/24":
// columns, rows, board size and each piece's box in board units, origin top-left, y down). The
// layout object is a board-sized UI rectangle; child i becomes piece i: its rectangle is set to
// the piece's box (pivot at the box's centre) and its first child's PuzzlePieceImage gets the
// piece's mask, rim and region. Runs when the layout is first activated, before its pieces wake.
//
// A file that cannot be read leaves the children as they are (logged); children beyond the
// file's pieces are hidden, pieces beyond the children are left out (both logged).
#include <string>

#include "engine/core/Component.h"
#include "game/games/common/Pieces.h"

// To the kit the layout is the board: the one place of each of its pieces, whose point for a piece
// is that piece's spot in it. Open while it is shown.
class PuzzleLayout : public eng::Component, public kit::Place {
    ENG_COMPONENT(PuzzleLayout)
public:
    std::string data;

    void reflect(eng::Fields& f) override;
    void awake() override;

    // Pieces laid out (0 until awake, or when the file could not be read).
    int laidOut() const { return laidOut_; }

    // kit::Place
    eng::SceneObject* PlaceObject() const override { return object(); }
    bool PlaceOpen() const override { return object()->activeInHierarchy(); }
    eng::Vec3 PointFor(const kit::Piece& piece) const override;
    eng::Vec2 SizeFor(const kit::Piece& piece) const override;
    // Behind the group of layouts, on the board: over the faint picture, under the pieces.
    eng::SceneObject* MarkBehind() const override { return object()->parent() ? object()->parent() : object(); }

private:
    int laidOut_ = 0;
};
