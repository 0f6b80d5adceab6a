#pragma once
// The theme menu of the scene "SubHideNSeekScene": screen view "HideNSeekSub"; each theme button
// calls DoHideNSeekScene with its value.
#include <string>

#include "game/scenes/SubScene.h"

class SubHideNSeekScene : public SubScene {
    ENG_COMPONENT(SubHideNSeekScene)
public:
    void start() override;
    void Choose(const std::string& value) override;
    void DoHideNSeekScene(int idx);
};
