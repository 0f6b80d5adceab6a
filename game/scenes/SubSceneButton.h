#pragma once
// Marks a theme button of a menu strip and carries the value its menu's choice operation gets
// (a board index or a theme number, in decimal).
#include <string>

#include "engine/core/Component.h"

class SubSceneButton : public eng::Component {
    ENG_COMPONENT(SubSceneButton)
public:
    std::string value;
    void reflect(eng::Fields& f) override;
};
