/*
 * Hands the pressed theme's value to the puzzle scene through GameData, unparsed.
 */
#include "game/scenes/SubObjectPuzzleScene.h"

#include "game/base/GameData.h"
#include "game/telemetry/KVFirebaseManager.h"

ENG_REGISTER_COMPONENT(SubObjectPuzzleScene);

void SubObjectPuzzleScene::start() {
    SubScene::start();
    m_subSceneName = "ObjectPuzzleSub";
    Kestrova::Util::KVFirebaseManager::SetScreenView(m_subSceneName);
}

void SubObjectPuzzleScene::Choose(const std::string& value) { DoObjectPuzzleScene(value); }

void SubObjectPuzzleScene::DoObjectPuzzleScene(const std::string& idx) {
    // Written before Leave, so the choice is in place when the scene load is requested.
    GameData::ObjectPuzzleIdx = idx;
    Leave("ObjectPuzzleScene");
}
