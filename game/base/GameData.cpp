/*
 * Restores the values GameData.h initialises; change both places together.
 */
#include "game/base/GameData.h"

void GameData::reset() {
    curBoardIndex = 0;
    ObjectPuzzleIdx.clear();
    stickerPuzzleIdx.clear();
    hideNSeekPuzzleIdx = -1;
    findRoadPuzzleIdx.clear();
    firstMainSceneEnter = true;
}
