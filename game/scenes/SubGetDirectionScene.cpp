/*
 * Passes the pressed theme's value on as text through GameData and then opens the puzzle scene.
 */
#include "game/scenes/SubGetDirectionScene.h"

#include "game/base/GameData.h"
#include "game/telemetry/KVFirebaseManager.h"

ENG_REGISTER_COMPONENT(SubGetDirectionScene);

void SubGetDirectionScene::start() {
    SubScene::start();
    // Replaces the base class's default name before it is sent as the screen view.
    m_subSceneName = "GetDirectionSub";
    Kestrova::Util::KVFirebaseManager::SetScreenView(m_subSceneName);
}

void SubGetDirectionScene::Choose(const std::string& value) { DoGetDirectionScene(value); }

void SubGetDirectionScene::DoGetDirectionScene(const std::string& idx) {
    GameData::findRoadPuzzleIdx = idx;
    Leave("GetDirectionPuzzleScene");
}
