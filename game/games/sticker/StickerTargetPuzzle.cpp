/*
 * Keeps the trigger box of a sticker's place: awake() finds or adds the collider, and start()
 * sizes it from the stored share.
 */
#include "game/games/sticker/StickerTargetPuzzle.h"

#include <algorithm>

#include "engine/physics/BoxCollider2D.h"

ENG_REGISTER_COMPONENT(StickerTargetPuzzle);

void StickerTargetPuzzle::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("puzzleIdx", puzzleIdx);
}

void StickerTargetPuzzle::awake() {
    boxCol = getComponent<eng::BoxCollider2D>();
    if (!boxCol) boxCol = object()->addComponent<eng::BoxCollider2D>();
}

void StickerTargetPuzzle::start() {
    if (!boxCol) return;
    boxCol->autoSizeFromRect = false;
    SetCatchShare(share_);
    boxCol->offset = object()->rectLocal().center();
    boxCol->isTrigger = true;
    boxCol->setEnabled(true);
}

void StickerTargetPuzzle::SetCatchShare(float share) {
    // Stored even without a collider, so start() can apply it later; 0.5 on a 200 x 100 place
    // gives 100 x 50.
    share_ = std::clamp(share, 0.0f, 1.0f);
    if (!boxCol) return;
    eng::Vec2 s = object()->rectSize();
    boxCol->size = {s.x * share_, s.y * share_};
}
