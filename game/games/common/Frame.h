#pragma once
// The frame around a puzzle: what every game's manager does the same way around its own board.
//
// - Play(clip): a game sound at volume 1 through the sound manager (null plays nothing).
// - FindNamed(root, name): the first object of that name at or below `root`, active or not.
// - SetAlpha(o, a): the opacity of the object's own image, if it has one.
// - NextIndex (game/base/NextIndex.h) / ThemeGuard::Next: the theme after this one, from the last
//   back to the first.
// - The home button, wired once: its sound, what the game forgets on leaving, then its theme menu,
//   loaded at once or through the loading screen as the game's own flow asks:
//     | game           | menu scene                   | how      |
//     |----------------|------------------------------|----------|
//     | jigsaw         | "SubZigsawPuzzleScene"       | loading  |
//     | road-finding   | "SubGetDirectionPuzzleScene" | directly |
//     | hide-and-seek  | "SubHideNSeekScene"          | directly |
//     | object puzzle  | "SubObjectPuzzleScene"       | directly |
//     | sticker puzzle | "SubStickerPuzzleScene"      | directly |
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "game/base/NextIndex.h"

namespace eng {
class AudioClip;
class Button;
}  // namespace eng

namespace kit {

using Clip = std::shared_ptr<eng::AudioClip>;

void Play(const Clip& clip);
eng::SceneObject* FindNamed(eng::SceneObject* root, const std::string& name);
void SetAlpha(eng::SceneObject* o, float alpha);
void Show(eng::SceneObject* o, bool on);

struct HomeWay {
    std::string menu;              // the theme menu's scene
    bool throughLoading = false;   // through the loading screen rather than at once
    Clip sound;                    // the button's sound
    std::function<void()> forget;  // what the game clears on leaving (may be empty)
};
// Leaves for the menu now: the sound, `forget`, then the scene.
void GoToMenu(const HomeWay& way);
// The button's click calls `onHome` (the game's home handler, which goes to its menu with
// GoToMenu). The button may be a Button or an object carrying one; a missing one is logged as the
// wiring mistake it is, never silently ignored.
void BindHome(eng::Button* button, std::function<void()> onHome, const char* game);
void BindHome(eng::SceneObject* button, std::function<void()> onHome, const char* game);

}  // namespace kit
