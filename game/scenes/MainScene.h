#pragma once
// The main menu: the title picture, the scrolling strip "Content" of big puzzle buttons with the
// focus area "ScaleZone" in the middle, the link icon and the information button.
//
// Strip memory: a board chosen with MainBtn records the strip's local position in oldContentsPos;
// at the next start the strip is put there (and stays there on later returns until another board
// is chosen). Leaving through a theme menu records nothing.
//
// Clicks are wired here from scene data: subSceneButtons[i] opens the theme menu subSceneNames[i]
// through DoSubScene, infoButton calls InfoBtn.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace eng {
class AudioClip;
class Button;
class Image;
}  // namespace eng

class MainScene : public eng::Component {
    ENG_COMPONENT(MainScene)
public:
    using Clip = std::shared_ptr<eng::AudioClip>;
    static constexpr const char* kInfoPopupTemplate = "Prefabs/PopupLoginInfo_landscape";

    eng::Image* titleImage = nullptr;
    eng::SceneObject* Content = nullptr;
    Clip moverClip;
    // Strip positions for the whole run (local position of Content).
    static inline eng::Vec3 contentsPos{0, 0, 0};
    static inline eng::Vec3 oldContentsPos{0, 0, 0};
    // Loaded at each start, dropped when the menu becomes inactive; null while no menu runs.
    static inline Clip choiceClip;
    static inline Clip scaleClip;
    Clip bgmClip;
    std::vector<eng::Button*> subSceneButtons;
    std::vector<std::string> subSceneNames;
    eng::Button* infoButton = nullptr;

    void reflect(eng::Fields& f) override;
    void awake() override;
    void start() override;
    void onDisable() override;

    void SetupPuzzlePosition();
    // The title picture in the contents language, at its native size.
    void SettingLanguage();
    void DoSubScene(const std::string& _sceneName);
    void InfoBtn();
};
