/*
 * Fills the popup's template with translated texts, wires its buttons and takes the popup down
 * again. Set-up finds the two group objects first, because the later text and link look-ups search
 * below them. A link click goes from the button through the parental gate to the URL opener, and
 * the page address is put together only once the gate has been passed. The texts can be written
 * again after a language change without touching the button wiring.
 */
#include "game/info/KVTBIDInfoPopup.h"

#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/services/KVSoundManager.h"
#include "game/services/Localization.h"
#include "platform/AccountService.h"
#include "platform/UrlOpener.h"

namespace Kestrova::TBID {

ENG_REGISTER_COMPONENT(KVTBIDInfoPopup);

namespace {

using Kestrova::Util::Localization;
using Kestrova::Util::EngineEditor::KVSettingAppInfomation;

// Depth-first search that never tests the root itself. The first match in child order wins, so
// with duplicate names one deep inside the first child is found before a direct second child. A
// null root or no match gives null.
eng::SceneObject* findBelow(eng::SceneObject* root, const std::string& name) {
    if (!root) return nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        eng::SceneObject* c = root->child(i);
        if (c->name() == name) return c;
        if (eng::SceneObject* deeper = findBelow(c, name)) return deeper;
    }
    return nullptr;
}

// A term into a text of the popup, in the current language's face.
void showTerm(eng::SceneObject* object, const char* term) {
    auto* text = object ? object->getComponent<eng::Text>() : nullptr;
    if (!text) return;
    text->text = Localization::GetTermTranslation(term);
    text->language = Localization::CurrentLanguageCode();
    if (text->text.empty()) {  // a language without this text: English rather than a blank
        text->text = Localization::GetTermTranslation(term, plat::SystemLanguage::English);
        // The language tag has to change together with the words, or English text would be marked
        // as the current language.
        text->language = "en";
    }
}

// The links hold these functions rather than finished strings, so the settings are read at the
// click and not at set-up.
std::string policyAddress() { return KVSettingAppInfomation::Instance().privacyPolicyUrl; }
std::string licenseAddress() { return KVSettingAppInfomation::Instance().openSourceLicenseUrl; }
std::string termsAddress() { return KVSettingAppInfomation::Instance().termsOfServiceUrl; }

struct Link {
    const char* button;
    const char* text;
    const char* term;
};
constexpr Link kLinks[] = {
    {"btn_policy", "txt_policy", "policy"},
    {"btn_license", "txt_license", "open_source_license"},
    {"btn_terms", "txt_terms", "terms_service"},
};

}  // namespace

void KVTBIDInfoPopup::reflect(eng::Fields& f) {
    KVBasePopup::reflect(f);
    f.field("fResoultionRate", fResoultionRate);
}

eng::SceneObject* KVTBIDInfoPopup::child(const std::string& name) const {
    eng::SceneObject* found = findBelow(object(), name);
    if (!found) eng::Log::warning("KVTBIDInfoPopup " + object()->path() + ": no child \"" + name + "\"");
    return found;
}

std::string KVTBIDInfoPopup::PageAddress(const std::string& base, const std::string& languageCode) {
    // No base gives an empty result rather than a bare query. With "ko", "page" becomes
    // "page?lang=ko" and "page?a=1" becomes "page?a=1&lang=ko".
    if (base.empty()) return {};
    return base + (base.find('?') == std::string::npos ? "?lang=" : "&lang=") + languageCode;
}

void KVTBIDInfoPopup::bindLink(const char* name, std::string (*address)()) {
    eng::SceneObject* o = groupWeblink ? findBelow(groupWeblink.get(), name) : nullptr;
    auto* button = o ? o->getComponent<eng::Button>() : nullptr;
    if (!button) {
        eng::Log::warning("KVTBIDInfoPopup " + object()->path() + ": no link button \"" + name + "\"");
        return;
    }
    // Whatever the template wired before: a link does exactly this.
    button->onClick.set([address] {
        // Both callbacks hold just the function pointer and not the popup, so a late answer from
        // the gate does not need the popup to be alive.
        plat::AccountService::ParentalGate([address](plat::GateResult r) {
            if (!r.result) return;
            plat::UrlOpener::open(PageAddress(address(), Localization::CurrentLanguageCode()));
        });
    });
}

void KVTBIDInfoPopup::SettingPopupInfo() {
    groupLabel = child("group_label");
    groupWeblink = child("group_weblink");
    RefreshTexts();
    bindLink("btn_policy", policyAddress);
    bindLink("btn_license", licenseAddress);
    bindLink("btn_terms", termsAddress);

    if (eng::SceneObject* close = child("btn_close"))
        if (auto* b = close->getComponent<eng::Button>()) b->onClick.set([this] { SendSignalClosePopup(); });
    if (eng::SceneObject* parents = child("ParentsButton")) {
        // Decided at set-up: a handler that joins the event afterwards does not make the button
        // appear in a popup already set up.
        bool shown = onParentsRequested.count() > 0;
        // Without the button the panel loses its bottom row rather than showing a gap.
        if (!shown && parents->parent() && parents->parent()->hasRect()) {
            // Only the height changes: a panel 700 units high becomes 570.
            eng::Vec2 size = parents->parent()->sizeDelta();
            parents->parent()->setSizeDelta({size.x, size.y - kParentsRowHeight});
        }
        parents->setActive(shown);
        if (auto* b = parents->getComponent<eng::Button>()) b->onClick.set([] { onParentsRequested.invoke(); });
    }
}

void KVTBIDInfoPopup::RefreshTexts() {
    showTerm(child("popup_title"), "setting_popup");
    // showTerm ignores a null object, so a missing group or text leaves the other terms
    // unaffected.
    showTerm(groupLabel ? findBelow(groupLabel.get(), "label_language") : nullptr, "desc_content_language");
    for (const Link& link : kLinks)
        showTerm(groupWeblink ? findBelow(groupWeblink.get(), link.text) : nullptr, link.term);
    showTerm(findBelow(object(), "txt_parents"), "for_parents");
}

void KVTBIDInfoPopup::ChangeDropdownArrowStatus(bool state) {
    eng::SceneObject* dropdown = findBelow(object(), "language_dropdown");
    eng::SceneObject* arrow = dropdown ? findBelow(dropdown, "Arrow") : nullptr;
    if (!arrow) return;
    // Half a turn about the horizontal axis: the arrow mirrored top to bottom.
    eng::Vec3 s = arrow->localScale();
    // Taking the absolute value first makes repeated calls harmless: 0.8 becomes -0.8 and stays
    // there on a second call with true, where a plain negation would flip it back.
    s.y = state ? -std::abs(s.y) : std::abs(s.y);
    arrow->setLocalScale(s);
}

void KVTBIDInfoPopup::ClosePopup() {
    Kestrova::Util::KVSoundManager::Instance()->PlaySound(kCloseSound, 1.0f);
    // The popup sits somewhere below its canvas, so the climb to the topmost parent is what makes
    // the whole canvas go and not just the panel.
    eng::SceneObject* top = object();
    while (top->parent()) top = top->parent();
    top->setActive(false);
    eng::SceneObject::destroy(top, 0.5f);
}

}  // namespace Kestrova::TBID

namespace {
// The constant exists for its initialiser, which hands over the clearing function before main uses
// the popup. The event is static, so its handlers would otherwise outlive the popups.
[[maybe_unused]] const bool kParentsRequestedJoined = eng::Statics::join(
    "KVTBIDInfoPopup::onParentsRequested", [] { Kestrova::TBID::KVTBIDInfoPopup::onParentsRequested.clear(); });
}  // namespace
