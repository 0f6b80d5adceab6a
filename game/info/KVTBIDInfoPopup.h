#pragma once
// The information popup of the main menu, for grown-ups (the menu opens it only after the parental
// gate): a title, the contents-language list (DropdownContentsLanguage on "language_dropdown") and
// links to the privacy policy, the open-source licences and the terms of service, plus an optional
// button to the parents' page.
//
// Template children it looks up (by name, anywhere below the popup): "popup_title", "group_label"
// with "label_language", "group_weblink" with "btn_policy" / "btn_license" / "btn_terms" (text
// children "txt_policy", "txt_license", "txt_terms"), "language_dropdown" with its child "Arrow",
// "btn_close" and "ParentsButton" (text child "txt_parents"). A missing child is logged and left out.
//
// Each link asks the parental gate again and opens its page through plat::UrlOpener only when the
// gate was passed; the page gets "?lang=<code of the current language>". The parents' button calls
// onParentsRequested's handlers directly (this popup is already behind the gate) and is hidden
// while that event has none. Closing (close button or back key) plays "Common/Sound/mover", hides the whole popup
// canvas and destroys it half a second later. Main thread only.
#include <memory>
#include <string>

#include "engine/core/Weak.h"
#include "engine/ui/UiEvent.h"
#include "game/services/KVPopupManager.h"

namespace Kestrova::TBID {

class KVTBIDInfoPopup : public Kestrova::Dev::KVBasePopup {
    ENG_COMPONENT(KVTBIDInfoPopup)
public:
    static constexpr const char* kCloseSound = "Common/Sound/mover";
    // Taken off the panel's height while the parents' button is hidden (canvas units).
    static constexpr float kParentsRowHeight = 130;
    // Handled by the parents' page; no handler: the popup shows no parents' button.
    static inline eng::UiEvent<> onParentsRequested;

    float fResoultionRate = 0;  // kept for the template; unused
    eng::Weak<eng::SceneObject> groupLabel;
    eng::Weak<eng::SceneObject> groupWeblink;

    void reflect(eng::Fields& f) override;
    void SettingPopupInfo() override;
    void ClosePopup() override;
    // Points the list's arrow up while the language list is open (true), down again when closed.
    void ChangeDropdownArrowStatus(bool state);
    // Every text of the popup again in the current language (after a language choice).
    void RefreshTexts();

    // `base` with "?lang=<code>" (or "&lang=" when it already has a query).
    static std::string PageAddress(const std::string& base, const std::string& languageCode);

private:
    eng::SceneObject* child(const std::string& name) const;
    void bindLink(const char* button, std::string (*address)());
};

}  // namespace Kestrova::TBID
