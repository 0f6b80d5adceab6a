#pragma once
// The theme menu of the scene "SubZigsawPuzzleScene": screen view "ZigsawPuzzleSub"; each theme button
// calls DoZigSawPuzzleScene with its value.
#include <string>

#include "game/scenes/SubScene.h"

class SubZigsawPuzzleScene : public SubScene {
    ENG_COMPONENT(SubZigsawPuzzleScene)
public:
    void start() override;
    void Choose(const std::string& value) override;
    void DoZigSawPuzzleScene(int idx);
};
