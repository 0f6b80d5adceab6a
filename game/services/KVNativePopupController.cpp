/*
 * Builds native dialogs from texts, term keys or a ready description, and decides what follows the
 * title. The custom and normal variants only fill in a KVNativePopupDesc; ShowPopup turns it into
 * the platform's request and routes the answer to the matching action. ShowPermissionNotice is
 * separate from the dialogs: it creates the notice from a template or loads the main menu.
 */
#include "game/services/KVNativePopupController.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "game/base/KVNativeManager.h"
#include "game/services/KVResourceLoader.h"
#include "game/services/Localization.h"
#include "platform/Facilities.h"

namespace Kestrova::Util {

namespace {

// Replaces each backslash followed by n with one newline character, so the four characters a, \,
// n, b come out as three. A backslash at the very end, or before another character, is kept.
std::string lineBreaks(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

}  // namespace

void KVNativePopupController::ShowPopup(const KVNativePopupDesc& desc) {
    plat::DialogRequest r;
    r.title = desc.title;
    r.message = lineBreaks(desc.msg);
    r.okText = desc.btnOk;
    r.cancelText = desc.btnCancel;
    // The action decides about the second button, not its text: a btnCancel text without a
    // cancelAction still gives a one-button dialog.
    r.hasCancel = static_cast<bool>(desc.cancelAction);
    // Copied into the callback because the answer comes after this method has returned, when desc
    // may be gone; in ShowPopupCustom and ShowPopupNormal it is a local variable.
    auto okAction = desc.okAction;
    auto cancelAction = desc.cancelAction;
    r.answered = [okAction, cancelAction](bool ok) {
        if (ok) {
            if (okAction) okAction();
            eng::Log::info("OK");
        } else if (cancelAction) {
            cancelAction();
        }
    };
    plat::Facilities::dialogs().show(std::move(r));
}

void KVNativePopupController::ShowPopupCustom(const std::optional<std::string>& title,
                                              const std::optional<std::string>& msg,
                                              const std::optional<std::string>& okText,
                                              const std::optional<std::string>& cancleText, std::function<void()> ok,
                                              std::function<void()> cancel) {
    KVNativePopupDesc d;
    d.title = title.value_or("");
    d.msg = msg.value_or("");
    // An empty text counts as missing, so a button never ends up blank just because the caller
    // passed "".
    d.btnOk = okText && !okText->empty() ? *okText : Localization::GetTermTranslation("alert_button_ok");
    d.btnCancel =
        cancleText && !cancleText->empty() ? *cancleText : Localization::GetTermTranslation("alert_button_cancel");
    d.okAction = std::move(ok);
    d.cancelAction = std::move(cancel);
    ShowPopup(d);
}

void KVNativePopupController::ShowPopupNormal(const std::string& titleKey, const std::string& msgKey,
                                              std::function<void()> ok, std::function<void()> cancel) {
    KVNativePopupDesc d;
    d.title = titleKey.empty() ? "" : Localization::GetTermTranslation(titleKey);
    d.msg = msgKey.empty() ? "" : Localization::GetTermTranslation(msgKey);
    // The button texts must be chosen before the moves below, since a moved-from function can no
    // longer tell whether an action was given.
    d.btnOk = ok ? Localization::GetTermTranslation("alert_button_ok") : "";
    d.btnCancel = cancel ? Localization::GetTermTranslation("alert_button_cancel") : "";
    d.okAction = std::move(ok);
    d.cancelAction = std::move(cancel);
    ShowPopup(d);
}

void KVNativePopupController::ShowToast(const std::string& msg, bool isLong) {
    plat::Facilities::dialogs().toast(msg, isLong);
}

void KVNativePopupController::ShowPermissionNotice() {
    if (KVNativeManager::GetCountryCodeFromNative() == "KR") {
        // Once the notice is created the method returns without loading a scene, so the title
        // scene stays beneath it.
        if (auto t = KVResourceLoader::Load<eng::Template>("Permission/Prefabs/PermissionCanvas")) {
            t->instantiate();
            return;
        }
        // Without the notice's template the start must still reach the main menu.
        eng::Log::warning("ShowPermissionNotice: no template Permission/Prefabs/PermissionCanvas; main menu");
    }
    // At the end of this frame: the caller may be a routine of an object of the scene that goes.
    eng::SceneManager::loadScene("MainScene");
}

}  // namespace Kestrova::Util
