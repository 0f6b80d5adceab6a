/*
 * Reports the screen view after the common start and passes a theme button's number on as the
 * current board index.
 */
#include "game/scenes/SubZigsawPuzzleScene.h"

#include "game/scenes/GameData.h"
#include "game/telemetry/KVFirebaseManager.h"

ENG_REGISTER_COMPONENT(SubZigsawPuzzleScene);

void SubZigsawPuzzleScene::start() {
    SubScene::start();
    m_subSceneName = "ZigsawPuzzleSub";
    Kestrova::Util::KVFirebaseManager::SetScreenView(m_subSceneName);
}

void SubZigsawPuzzleScene::Choose(const std::string& value) {
    int idx = 0;
    // Text that is not a whole number stops here, leaving curBoardIndex and the scene unchanged.
    if (ParseIndex(value, idx)) DoZigSawPuzzleScene(idx);
}

void SubZigsawPuzzleScene::DoZigSawPuzzleScene(int idx) {
    GameData::curBoardIndex = idx;
    Leave("GameScene");
}
