/*
 * Hands a local position from one instance to the next through a static map keyed by scene name;
 * objects of one scene share an entry, and the last one disabled sets it.
 */
#include "game/scenes/ContentOldPosController.h"

#include "engine/scene/SceneManager.h"

ENG_REGISTER_COMPONENT(ContentOldPosController);

std::map<std::string, eng::Vec3>& ContentOldPosController::oldPos() {
    static std::map<std::string, eng::Vec3> map;
    return map;
}

void ContentOldPosController::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("SceneName", SceneName);
}

void ContentOldPosController::awake() {
    // Fixed at creation, so onDisable files the position under this scene even if another one is
    // active by then.
    SceneName = eng::SceneManager::activeSceneName();
    auto it = oldPos().find(SceneName);
    if (it != oldPos().end()) object()->setLocalPosition(it->second);
}

void ContentOldPosController::onDisable() { oldPos()[SceneName] = object()->localPosition(); }
