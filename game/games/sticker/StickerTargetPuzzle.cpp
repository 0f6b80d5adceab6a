#include "game/games/sticker/StickerTargetPuzzle.h"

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
    eng::Vec2 s = object()->rectSize();
    boxCol->autoSizeFromRect = false;
    boxCol->size = {s.x * 0.5f, s.y * 0.5f};
    boxCol->offset = object()->rectLocal().center();
    boxCol->isTrigger = true;
    boxCol->setEnabled(true);
}
