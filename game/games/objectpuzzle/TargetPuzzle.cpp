/*
 * Fits each place of the object puzzle with a centred trigger box that starts switched off and is
 * toggled through SetArea. The manager class only publishes the first live instance.
 */
#include "game/games/objectpuzzle/TargetPuzzle.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider2D.h"

ENG_REGISTER_COMPONENT(TargetPuzzle);
ENG_REGISTER_COMPONENT(TargetPuzzleManager);

void TargetPuzzle::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("targetIdx", targetIdx).field("isCorrect", isCorrect);
}

void TargetPuzzle::awake() {
    boxCol = getComponent<eng::BoxCollider2D>();
    if (!boxCol) boxCol = object()->addComponent<eng::BoxCollider2D>();
    boxCol->isTrigger = true;
    boxCol->autoSizeFromRect = false;
    // The rectangle's centre, in the place's local units, whatever its pivot.
    eng::Rect r = object()->rectLocal();
    // A 200 x 100 rectangle starting at (-100, -50) gets offset (0, 0) and size 160 x 80.
    boxCol->offset = {r.x + r.w / 2, r.y + r.h / 2};
    boxCol->size = {r.w * kInnerArea, r.h * kInnerArea};
    boxCol->setEnabled(false);
}

void TargetPuzzle::SetArea(bool on) {
    if (boxCol) boxCol->setEnabled(on);
}

void TargetPuzzleManager::awake() {
    if (!Instance) Instance = this;
}

void TargetPuzzleManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}
