#pragma once
// In-game popups on a stack. While a popup is open, touches on the game are banned; the back key
// closes the topmost one.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "game/touch/SingletonComponent.h"

namespace eng {
class Template;
}

namespace Kestrova::Dev {

class KVBasePopup : public eng::Component {
public:
    // Creation step: resources, contents, touch ban, then onto the stack.
    void awake() override;
    void onDestroy() override;
    // While the parental gate or a covering screen is open above it, the popup is out of sight
    // (a CanvasGroup on its object at alpha 0, taking no touch): it has no part in them, and its
    // corners, its close button first, would show around theirs. It is back when they close.
    void lateUpdate() override;
    static bool CoveredByParentsScreens();
    // A screen of an upper part that sits above the popups while open (the parents' page):
    // `isOpen` is asked once a frame by every popup. Added once for the whole process, from a
    // static initialiser; the same function twice counts once.
    static void AddCoveringScreen(bool (*isOpen)());
    bool IsHiddenUnderParentsScreens() const { return hidden_; }
    virtual void SettingPopupRes() {}
    virtual void SettingPopupInfo() {}
    // Deactivates the popup and destroys it half a second later.
    virtual void ClosePopup();
    // Lowers the touch ban and closes the topmost popup.
    void SendSignalClosePopup();

private:
    bool hidden_ = false;
    float alphaBefore_ = 1;
};

struct PopupType {
    static constexpr const char* campaignPopup = "campaignpopup";
    static constexpr const char* infoPopup = "infopopup";
    static constexpr const char* settingpopup = "settingpopup";
    static constexpr const char* tbidInfoPopup_landscape = "PopupLoginInfo_landscape";
    static constexpr const char* tbidInfoPopup_portrait = "PopupLoginInfo_portrait";
};

class KVPopupManager : public Kestrova::Util::SingletonComponent<KVPopupManager> {
    ENG_COMPONENT(KVPopupManager)
public:
    static constexpr const char* kFullTypeName = "Kestrova.Dev.KVPopupManager";

    // The open popups, bottom first, by id: one destroyed without closing is never touched.
    static std::vector<eng::Weak<KVBasePopup>>& lstPopups();
    static void AddPopup(KVBasePopup* popup);
    // Closes the topmost popup; false when none is open.
    static bool RemovePopup();
    static std::shared_ptr<eng::Template> LoadPopup(const std::string& popupType);
    // Drops a popup that went away without closing (its object destroyed with its scene).
    static void Forget(KVBasePopup* popup);
};

}  // namespace Kestrova::Dev
