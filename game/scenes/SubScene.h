#pragma once
// The common behaviour of the five theme menus: the menu music, a horizontally scrolling strip of
// theme buttons ("Content" inside "Scroll View") that plays one scroll sound per drag, and the
// home and back buttons, which lead to the main menu. Each menu subclass adds its analytics name
// and its choice operation.
//
// Scene wiring: every theme button carries a SubSceneButton with its value; the menu binds the
// buttons below the strip, and homeButton / backButton, when it starts. titleText, if set, shows
// the localized text of titleTerm.
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace eng {
class AudioClip;
class Button;
class ScrollRect;
class Text;
}  // namespace eng

class SubScene : public eng::Component {
public:
    using Clip = std::shared_ptr<eng::AudioClip>;

    std::string m_subSceneName = "SubScene";
    Clip bgmClip;
    Clip moverClip;
    Clip scrollUpClip;
    Clip scrollDownClip;
    eng::SceneObject* puzzleParent = nullptr;
    eng::ScrollRect* scrollRect = nullptr;
    float oldParantPositionX = 0;
    bool dragSoundState = true;

    eng::Button* homeButton = nullptr;
    eng::Button* backButton = nullptr;
    eng::Text* titleText = nullptr;
    std::string titleTerm;

    void reflect(eng::Fields& f) override;
    // The common start step: music, scroll sounds, button wiring. Subclasses call it first.
    void start() override;

    void ScrollSoundSetting();
    void BeginDrag();
    // Plays scrollDownClip when the strip moved more than 50 units towards larger x since the drag
    // began, scrollUpClip for more than 50 towards smaller x; at most one sound per drag.
    void Drag();
    void EndDrag();
    void DoHome();
    void DoBack();

    // A theme button with this value was pressed.
    virtual void Choose(const std::string& value) = 0;

protected:
    // Plays moverClip and loads `scene` directly (no loading screen).
    void Leave(const std::string& scene);
    // `value` as a whole decimal number; false (logged) when it is not one.
    static bool ParseIndex(const std::string& value, int& out);

private:
    void BindButtons();
};
