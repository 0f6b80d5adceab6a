#pragma once
// The theme menu of the scene "SubGetDirectionPuzzleScene": screen view "GetDirectionSub"; each theme button
// calls DoGetDirectionScene with its value.
#include <string>

#include "game/scenes/SubScene.h"

class SubGetDirectionScene : public SubScene {
    ENG_COMPONENT(SubGetDirectionScene)
public:
    void start() override;
    void Choose(const std::string& value) override;
    void DoGetDirectionScene(const std::string& idx);
};
