#pragma once
// Native alert dialogs and toasts, drawn by the platform above the game (plat::SystemDialog):
// modal, stacked when several come at once, the back key the cancel of a two-button dialog.
#include <functional>
#include <optional>
#include <string>

namespace Kestrova::Util {

struct KVNativePopupDesc {
    std::string title;
    std::string msg;
    std::string btnOk;
    std::string btnCancel;
    std::string btnNeutral;
    std::function<void()> okAction;
    std::function<void()> cancelAction;
    std::function<void()> neutralAction;
};

class KVNativePopupController {
public:
    // Two buttons when desc.cancelAction is given, else one; "\n" (backslash, n) in the message
    // becomes a line break. Returns at once; the actions run on a press.
    static void ShowPopup(const KVNativePopupDesc& desc);
    // Missing texts: the localized "alert_button_ok" / "alert_button_cancel"; missing title or
    // message: "".
    static void ShowPopupCustom(const std::optional<std::string>& title, const std::optional<std::string>& msg,
                                const std::optional<std::string>& okText, const std::optional<std::string>& cancleText,
                                std::function<void()> ok, std::function<void()> cancel);
    // Title and message are the texts of the two terms; the buttons' texts are given only with
    // their actions.
    static void ShowPopupNormal(const std::string& titleKey, const std::string& msgKey, std::function<void()> ok,
                                std::function<void()> cancel);
    static void ShowToast(const std::string& msg, bool isLong);
    // After the title scene on a device whose notice was not confirmed: the notice in Korea,
    // otherwise straight to the main menu.
    static void ShowPermissionNotice();
};

}  // namespace Kestrova::Util
