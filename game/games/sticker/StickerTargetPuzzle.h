#pragma once
// A sticker's place on the board. Its picture is the finished sticker: drawn as a faint
// silhouette (the tint of its template) until the sticker is placed, then fully opaque. Its
// trigger area covers only the inner half of the place (half its width, half its height, centred),
// so a sticker has to come well inside the place to stick.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"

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

    // The catch area as a share of the place's width and height, centred: 0.5 as laid out, more
    // while the helping hand helps with this place (at most twice, the whole place).
    void SetCatchShare(float share);
    float CatchShare() const { return share_; }
    // The helping hand's soft glow around the place, on or off.
    void SetGlow(bool on);

private:
    float share_ = 0.5f;
    eng::Weak<eng::SceneObject> glow_;
};
