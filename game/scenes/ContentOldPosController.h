#pragma once
// Remembers a scrolled object's local position per scene for the whole run: restored when the
// object is created, recorded whenever it becomes inactive (also when its scene is unloaded).
#include <map>
#include <string>

#include "engine/core/Component.h"

class ContentOldPosController : public eng::Component {
    ENG_COMPONENT(ContentOldPosController)
public:
    static std::map<std::string, eng::Vec3>& oldPos();
    std::string SceneName;

    void reflect(eng::Fields& f) override;
    void awake() override;
    void onDisable() override;
};
