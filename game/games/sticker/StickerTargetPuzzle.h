#pragma once
// A sticker's place on the board. Its picture is the finished sticker: drawn as a faint
// silhouette (the tint of its template) until the sticker is placed, then fully opaque. Its
// trigger area covers only the inner half of the place (half its width, half its height, centred),
// so a sticker has to come well inside the place to stick.
#include "engine/core/Component.h"

namespace eng {
class BoxCollider2D;
}

class StickerTargetPuzzle : public eng::Component {
    ENG_COMPONENT(StickerTargetPuzzle)
public:
    eng::BoxCollider2D* boxCol = nullptr;
    int puzzleIdx = 0;

    void reflect(eng::Fields& f) override;
    void awake() override;
    void start() override;
};
