#pragma once
// The one-time consent to the privacy policy, the terms of service and the app terms, shown by the
// intro on a fresh install: three check boxes, each with a link to its page (behind the parental
// gate), and a confirm button that is usable exactly while all three boxes are ticked. There is
// no cancel and no timeout; the popup stays until it is confirmed.
//
// The template "PolicyScene/Prefabs/PolicyCanvas" (loaded in the device's language) holds a
// PolicyPopup on its root and the children
//   root/txt_title                                  the title text
//   root/checklist/{privacy,terms,terms_app}/       one row per agreement:
//       message, check_btn (Toggle), link_btn (Button) with link_btn/txt
//   root/ok_btn (Button) with ok_btn/txt_ok        the confirm button
// A missing child only leaves its part out (logged); the confirm rule still holds.
//
// On confirm "policy_agree" = 1 is written and saved before the callback runs, so a callback that
// changes the scene, or a crash right after it, never loses the consent. Main thread only.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace eng {
class Button;
class Toggle;
}  // namespace eng

class PolicyPopup : public eng::Component {
    ENG_COMPONENT(PolicyPopup)
public:
    static constexpr int nMaxCheckCount = 3;
    static constexpr const char* kTemplatePath = "PolicyScene/Prefabs/PolicyCanvas";
    static constexpr const char* kPolicyAgreeKey = "policy_agree";
    // Row names and their message terms; the rows' links open the privacy policy, the terms of
    // service and the app terms (addresses of the settings asset).
    static constexpr const char* kRowNames[nMaxCheckCount] = {"privacy", "terms", "terms_app"};
    static constexpr const char* kRowTerms[nMaxCheckCount] = {"agree_policy", "agree_terms", "agree_terms_app"};

    // The popup opened last (null once it is gone).
    static inline eng::Weak<PolicyPopup> Instacne;

    std::function<void(bool)> result;
    eng::Weak<eng::SceneObject> rootPopup;
    int nCheckCount = 0;
    eng::Weak<eng::Button> confirmButton;

    // Creates and shows the popup; `callback(true)` runs once, after the user confirmed. Returns
    // the popup, or null when its template is missing (logged; the callback is then called at
    // once with false so that the start-up goes on, and nothing is saved).
    static PolicyPopup* Open(std::function<void(bool)> callback);
    // True while a consent popup is up.
    static bool IsOpen() { return Instacne.get() != nullptr; }
    // The address of the page behind row `index` (0..2), with "?lang=" and the device's language.
    static std::string PageUrl(int index);

    void SetPopup();
    void OnClickCheck(bool isCheck);
    void OnClickConfirm();
    void OpenPage(int index);

    void reflect(eng::Fields& f) override;
    void onDestroy() override;

private:
    int countTicked() const;
    eng::Weak<eng::Toggle> toggles_[nMaxCheckCount];
    bool confirmed_ = false;
};
