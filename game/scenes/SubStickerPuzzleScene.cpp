#include "game/scenes/SubStickerPuzzleScene.h"

#include <cstdint>

#include "engine/core/Frame.h"
#include "game/base/GameData.h"
#include "game/telemetry/KVFirebaseManager.h"

ENG_REGISTER_COMPONENT(SubStickerPuzzleScene);

void SubStickerPuzzleScene::start() {
    SubScene::start();
    m_subSceneName = "StickerPuzzleSub";
    Kestrova::Util::KVFirebaseManager::SetScreenView(m_subSceneName);
}

void SubStickerPuzzleScene::Choose(const std::string& value) { DoStickerPuzzleScene(value); }

void SubStickerPuzzleScene::DoStickerPuzzleScene(const std::string& idx) {
    // A value that is not a decimal number would give no sticker set: the press is ignored.
    int n = 0;
    if (!ParseIndex(idx, n)) return;
    // Uniform over n, n + 1, n + 2 (the upper bound of range() is exclusive); no overflow near INT_MAX.
    int pick = n <= INT32_MAX - 2 ? eng::Random::range(n, n + 3) : n;
    GameData::stickerPuzzleIdx = std::to_string(pick);
    Leave("StickerPuzzleScene");
}
