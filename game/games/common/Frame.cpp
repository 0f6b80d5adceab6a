/*
 * Small helpers the games share for sound, object lookup, opacity, visibility and the way back to
 * a menu. BindHome hooks a game's handler to its button; GoToMenu then starts the sound and clears
 * the game's state before it asks for the next scene.
 */
#include "game/games/common/Frame.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/host/KVSceneController.h"
#include "game/services/KVSoundManager.h"

namespace kit {

void Play(const Clip& clip) { Kestrova::Util::KVSoundManager::Instance()->PlaySound(clip, 1.0f); }

eng::SceneObject* FindNamed(eng::SceneObject* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->name() == name) return root;
    // Depth first: a match deep under the first child wins over the second child itself.
    for (eng::SceneObject* c : root->children())
        if (eng::SceneObject* hit = FindNamed(c, name)) return hit;
    return nullptr;
}

void SetAlpha(eng::SceneObject* o, float alpha) {
    if (!o) return;
    // The whole colour is replaced, so a tinted image turns white.
    if (auto* img = o->getComponent<eng::Image>()) img->color = {1, 1, 1, alpha};
}

void Show(eng::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}

void GoToMenu(const HomeWay& way) {
    Play(way.sound);
    if (way.forget) way.forget();
    if (way.throughLoading)
        Kestrova::Util::KVSceneController::LoadingScene(way.menu);
    else
        eng::SceneManager::loadScene(way.menu);
}

void BindHome(eng::Button* button, std::function<void()> onHome, const char* game) {
    if (!button) {
        eng::Log::error(std::string(game) + ": no home button to wire");
        return;
    }
    button->onClick.add(std::move(onHome));
}

void BindHome(eng::SceneObject* button, std::function<void()> onHome, const char* game) {
    // No object and an object without a Button both end in the logged branch above.
    BindHome(button ? button->getComponent<eng::Button>() : nullptr, std::move(onHome), game);
}

}  // namespace kit
