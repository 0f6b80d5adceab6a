#pragma once
// The contents-language list of the information popup, on the object of its eng::Dropdown.
//
// When it starts it fills the list with the six contents languages in their own names (Korean,
// English, Chinese, Japanese, Spanish, Portuguese) and one blank seventh row, selects the current
// contents language (the blank row when that is none of the six) and only then listens for
// choices, so building the list changes nothing. A choice sets the contents language (the blank
// row sets none), then raises onLanguageChosen (the main menu shows its title again) and has the
// popup redraw its texts, in the same frame.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"
#include "platform/SystemLanguage.h"

namespace eng {
class Dropdown;
class Image;
class Texture;
}  // namespace eng

namespace Kestrova::Util {

class DropdownContentsLanguage : public eng::Component, public eng::IPointerClickHandler {
    ENG_COMPONENT(DropdownContentsLanguage)
public:
    static constexpr int kBlankRow = 6;
    // Called after every choice, the blank row's too, once the contents language is set. The main
    // menu's handler is added for the whole process by the game's wiring (game/app).
    static inline constinit eng::UiEvent<> onLanguageChosen;

    std::map<int, plat::SystemLanguage> dicLanguageInfo;
    eng::Dropdown* languageDropDown = nullptr;
    int nSelectValue = 0;
    std::vector<eng::SceneObject*> lstItem;
    std::shared_ptr<eng::Texture> onImage;  // kept for the template; unused
    std::shared_ptr<eng::Texture> offImage;
    bool togle = false;  // kept for the template; unused
    eng::Image* image = nullptr;

    void reflect(eng::Fields& f) override;
    void start() override;
    void onEnable() override;
    void onPointerClick(eng::PointerEventData&) override {}

    void OnChangeValue(int id);
    static std::string GetLanguageName(plat::SystemLanguage language);
    // Plays the animation state `aniName` on every item of lstItem that has an animator.
    void SendMessageChangeValue(const std::string& aniName);

private:
    void showOffImage();
};

}  // namespace Kestrova::Util
