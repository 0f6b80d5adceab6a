#pragma once
// A sticker's place on the board. Its picture is the finished sticker: drawn as a faint
// silhouette (the tint of its template) until the sticker is placed, then fully opaque. Its
// trigger area covers only the inner half of the place (half its width, half its height, centred),
// so a sticker has to come well inside the place to stick.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "game/games/common/Pieces.h"

namespace eng {
class BoxCollider2D;
}

// To the kit a place, open until its sticker is in.
class StickerTargetPuzzle : public eng::Component, public kit::Place {
    ENG_COMPONENT(StickerTargetPuzzle)
public:
    eng::BoxCollider2D* boxCol = nullptr;
    int puzzleIdx = 0;

    void reflect(eng::Fields& f) override;
    void awake() override;
    void start() override;

    // The catch area as a share of the place's width and height, centred: 0.5 as laid out, more
    // while the helping hand helps with this place (at most twice, the whole place).
    void SetCatchShare(float share);
    float CatchShare() const { return share_; }

    // kit::Place
    eng::SceneObject* PlaceObject() const override { return object(); }
    bool PlaceOpen() const override { return !filled_; }
    void Fill() { filled_ = true; }

private:
    float share_ = 0.5f;
    bool filled_ = false;
};
