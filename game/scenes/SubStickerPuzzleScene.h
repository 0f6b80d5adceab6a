#pragma once
// The theme menu of the scene "SubStickerPuzzleScene": screen view "StickerPuzzleSub"; each theme button
// calls DoStickerPuzzleScene with its value.
#include <string>

#include "game/scenes/SubScene.h"

class SubStickerPuzzleScene : public SubScene {
    ENG_COMPONENT(SubStickerPuzzleScene)
public:
    void start() override;
    void Choose(const std::string& value) override;
    void DoStickerPuzzleScene(const std::string& idx);
};
