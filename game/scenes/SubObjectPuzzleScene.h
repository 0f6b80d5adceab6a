#pragma once
// The theme menu of the scene "SubObjectPuzzleScene": screen view "ObjectPuzzleSub"; each theme button
// calls DoObjectPuzzleScene with its value.
#include <string>

#include "game/scenes/SubScene.h"

class SubObjectPuzzleScene : public SubScene {
    ENG_COMPONENT(SubObjectPuzzleScene)
public:
    void start() override;
    void Choose(const std::string& value) override;
    void DoObjectPuzzleScene(const std::string& idx);
};
