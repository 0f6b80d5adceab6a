/*
 * Turns the pressed theme's value into a number, stores it in GameData and opens the puzzle scene.
 */
#include "game/scenes/SubHideNSeekScene.h"

#include "game/base/GameData.h"
#include "game/telemetry/KVFirebaseManager.h"

ENG_REGISTER_COMPONENT(SubHideNSeekScene);

void SubHideNSeekScene::start() {
    SubScene::start();
    m_subSceneName = "HideNSeekSub";
    Kestrova::Util::KVFirebaseManager::SetScreenView(m_subSceneName);
}

void SubHideNSeekScene::Choose(const std::string& value) {
    int idx = 0;
    // A value that is not a whole number leaves the menu open and the stored index unchanged.
    if (ParseIndex(value, idx)) DoHideNSeekScene(idx);
}

void SubHideNSeekScene::DoHideNSeekScene(int idx) {
    GameData::hideNSeekPuzzleIdx = idx;
    Leave("HideNSeekScene");
}
