#pragma once
// One answer area of a road map: a box trigger area (switched off except while the tile that
// belongs here is held) and the choice order of that tile, or -1 when no chosen tile belongs here.
#include "engine/core/Component.h"
#include "game/games/common/Pieces.h"

class QuizBox : public eng::Component, public kit::Place {
    ENG_COMPONENT(QuizBox)
public:
    int idx = -1;

    void reflect(eng::Fields& f) override;
    void SetIdx(int i) { idx = i; }
    // The tile that belongs here: the box's rectangle takes the tile's size as laid in the gap, so
    // the focus ring round this place marks the whole gap; the trigger area keeps its small box.
    void SetTile(const kit::Piece& tile);
    int GetIdx() const { return idx; }

    // kit::Place: open while no chosen tile has been placed here.
    eng::SceneObject* PlaceObject() const override { return object(); }
    bool PlaceOpen() const override { return idx >= 0 && !filled_; }
    // The gap is as large as its tile laid in it (the box itself is only a small trigger area).
    eng::Vec2 SizeFor(const kit::Piece& piece) const override;
    void Fill() { filled_ = true; }

private:
    bool filled_ = false;
};
