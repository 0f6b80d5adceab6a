/*
 * Grows and shrinks a menu button as it meets the focus zone, and turns its click into a scene
 * change. The trigger handlers share the two routine handles: each handler stops both routines
 * before starting its own, so two routines do not pull the scale in opposite directions. A click
 * passes its data on through statics, the strip position in MainScene and the board in GameData.
 */
#include "game/scenes/MainBtn.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Button.h"
#include "game/base/GameData.h"
#include "game/host/KVSceneController.h"
#include "game/scenes/MainScene.h"
#include "game/services/KVSoundManager.h"

using Kestrova::Util::KVSoundManager;

ENG_REGISTER_COMPONENT(MainBtn);

void MainBtn::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("moveSpeed", moveSpeed).field("scaleFector", scaleFector).field("boardIndex", boardIndex);
}

void MainBtn::awake() {
    if (eng::World* w = eng::World::current()) {
        scaleZone = w->find("ScaleZone");
        content = w->find("Content");
    }
    if (auto* b = getComponent<eng::Button>()) b->onClick.add([this] { DoGameScene(boardIndex); });
}

bool MainBtn::isFocusArea(const eng::Collider2D* other) const {
    // Without a "ScaleZone" in the scene each contact counts as the focus area, even a null
    // collider.
    return !scaleZone || (other && other->object() == scaleZone);
}

void MainBtn::DoGameScene(int _board) {
    KVSoundManager::Instance()->PlaySound(MainScene::choiceClip, 1.0f);
    // Stored before the scene change, because MainScene::SetupPuzzlePosition reads it at the
    // menu's next start.
    if (eng::World* w = eng::World::current())
        if (eng::SceneObject* strip = w->findWithTag("Content")) MainScene::oldContentsPos = strip->localPosition();
    GameData::curBoardIndex = _board;
    Kestrova::Util::KVSceneController::LoadingScene("GameScene");
}

void MainBtn::onTriggerEnter2D(eng::Collider2D* other) {
    if (!isFocusArea(other)) return;
    isScale = true;
    if (routine_exit) stopRoutine(routine_exit);
    routine_exit = {};
    if (routine_enter) stopRoutine(routine_enter);
    routine_enter = startRoutine(Grow());
}

void MainBtn::onTriggerExit2D(eng::Collider2D* other) {
    if (!isFocusArea(other)) return;
    isScale = false;
    if (routine_enter) stopRoutine(routine_enter);
    routine_enter = {};
    if (routine_exit) stopRoutine(routine_exit);
    routine_exit = startRoutine(Shrink());
}

eng::Routine MainBtn::Grow() {
    KVSoundManager::Instance()->PlaySound(MainScene::scaleClip, 1.0f);
    while (object()->localScale().x < scaleFector) {
        // A 0.02 s frame adds 0.06, so a button at 0.6 goes to 0.66 and 0.72, and the assignment
        // after the loop brings it back to exactly 0.7.
        float step = kScaleSpeed * eng::Time::deltaTime();
        object()->setLocalScale(object()->localScale() + eng::Vec3{step, step, step});
        co_await eng::wait::nextFrame();
    }
    object()->setLocalScale({scaleFector, scaleFector, scaleFector});
    routine_enter = {};
}

eng::Routine MainBtn::Shrink() {
    while (object()->localScale().x > kRestScale) {
        float step = kScaleSpeed * eng::Time::deltaTime();
        object()->setLocalScale(object()->localScale() - eng::Vec3{step, step, step});
        co_await eng::wait::nextFrame();
    }
    // Removes the undershoot of the last step, so repeated visits to the focus area do not make
    // the resting size drift.
    object()->setLocalScale({kRestScale, kRestScale, kRestScale});
    routine_exit = {};
}
