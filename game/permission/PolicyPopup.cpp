/*
 * Asks for the consent to the three agreements and reports the outcome to ConsentGate and to the
 * opener's callback. Open() instantiates the template and has SetPopup() wire its children; each
 * tick then runs OnClickCheck(), which recounts the boxes and switches the confirm button.
 * OnClickConfirm() saves the consent, removes the popup, informs the gate and runs the callback,
 * in that order. Rows, terms, page addresses and toggles_ are all indexed alike, 0 to 2.
 */
#include "game/permission/PolicyPopup.h"

#include "game/base/ConsentGate.h"

#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/info/KVTBIDInfoPopup.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/KVResourceLoader.h"
#include "game/services/KVSoundManager.h"
#include "game/services/Localization.h"
#include "platform/AccountService.h"
#include "platform/Device.h"
#include "platform/UrlOpener.h"

using Kestrova::Util::KVLanguageManager;
using Kestrova::Util::KVResourceLoader;
using Kestrova::Util::KVSoundManager;
using Kestrova::Util::Localization;

ENG_REGISTER_COMPONENT(PolicyPopup);

namespace {

// The popup speaks the device's language: it comes before the title sets the contents language.
void setText(eng::SceneObject* o, const std::string& term) {
    // Takes null as well, so callers can hand over the result of find() unchecked; a missing child
    // ends in the warning.
    eng::Text* t = o ? o->getComponent<eng::Text>() : nullptr;
    if (!t) {
        eng::Log::warning("PolicyPopup: no text for \"" + term + "\" in " + PolicyPopup::kTemplatePath);
        return;
    }
    auto lang = plat::Device::language();
    t->setText(Localization::GetTermTranslation(term, lang));
    t->language = KVLanguageManager::GetLanguageCode(lang);
}

}  // namespace

void PolicyPopup::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("nCheckCount", nCheckCount);
}

PolicyPopup* PolicyPopup::Open(std::function<void(bool)> callback) {
    auto t = KVResourceLoader::Load<eng::Template>(kTemplatePath);
    eng::SceneObject* obj = t ? t->instantiate() : nullptr;
    PolicyPopup* popup = obj ? obj->getComponent<PolicyPopup>() : nullptr;
    if (!popup) {
        eng::Log::error(std::string("PolicyPopup: the template ") + kTemplatePath +
                        " is missing or has no PolicyPopup; nothing that needs the consent is sent in this run, "
                        "and it is asked again at the next start");
        if (obj) eng::SceneObject::destroy(obj);
        // The gate is informed before the callback, so whatever the callback starts already finds
        // it set. The callback runs inside Open(), before the caller has the null result.
        Kestrova::Util::ConsentGate::Unavailable();
        if (callback) callback(false);
        return nullptr;
    }
    Instacne = popup;
    popup->SetPopup();
    // Stored after SetPopup(), which only attaches handlers; the callback is first needed when the
    // confirm button is clicked.
    popup->result = std::move(callback);
    return popup;
}

std::string PolicyPopup::PageUrl(int index) {
    // An index out of range gives an empty address, which OpenPage() takes as nothing to open.
    if (index < 0 || index >= nMaxCheckCount) return "";
    auto& s = Kestrova::Util::EngineEditor::KVSettingAppInfomation::Instance();
    // Same order as kRowNames; pointers avoid copying the strings.
    const std::string* pages[nMaxCheckCount] = {&s.privacyPolicyUrl, &s.termsOfServiceUrl, &s.appTermsUrl};
    return Kestrova::TBID::KVTBIDInfoPopup::PageAddress(*pages[index],
                                                        KVLanguageManager::GetLanguageCode(plat::Device::language()));
}

void PolicyPopup::SetPopup() {
    eng::SceneObject* root = object()->find("root");
    rootPopup = root;
    if (!root) {
        eng::Log::warning(std::string("PolicyPopup: no child \"root\" in ") + kTemplatePath);
        return;
    }
    eng::SceneObject* ok = root->find("ok_btn");
    confirmButton = ok ? ok->getComponent<eng::Button>() : nullptr;
    if (eng::Button* b = confirmButton.get()) {
        // Starts disabled because only OnClickCheck() enables it, and that runs when a box
        // changes.
        b->setInteractable(false);
        b->onClick.set([this] { OnClickConfirm(); });
        setText(ok->find("txt_ok"), "check");
    } else {
        eng::Log::warning(std::string("PolicyPopup: no button \"root/ok_btn\" in ") + kTemplatePath);
    }
    setText(root->find("txt_title"), "terms_and_policy");
    eng::SceneObject* list = root->find("checklist");
    for (int i = 0; i < nMaxCheckCount; ++i) {
        eng::SceneObject* row = list ? list->find(kRowNames[i]) : nullptr;
        if (!row) {
            eng::Log::warning(std::string("PolicyPopup: no row \"checklist/") + kRowNames[i] + "\" in " +
                              kTemplatePath);
            // The row's entry in toggles_ stays empty and counts as unticked.
            continue;
        }
        setText(row->find("message"), kRowTerms[i]);
        if (eng::SceneObject* link = row->find("link_btn")) {
            setText(link->find("txt"), "read_more");
            // The index is captured by value: the loop variable is long gone when the link is
            // clicked.
            if (auto* b = link->getComponent<eng::Button>()) b->onClick.set([this, i] { OpenPage(i); });
        }
        eng::SceneObject* check = row->find("check_btn");
        if (auto* toggle = check ? check->getComponent<eng::Toggle>() : nullptr) {
            // A box ticked in the template is cleared before the handler is attached and without a
            // notification, so setting up neither plays the sound nor touches the count.
            toggle->setIsOnWithoutNotify(false);
            toggle->onValueChanged.set([this](bool on) { OnClickCheck(on); });
            toggles_[i] = toggle;
        }
    }
    nCheckCount = 0;
}

int PolicyPopup::countTicked() const {
    int n = 0;
    // A toggle that no longer exists yields null from its weak reference and is not counted.
    for (const auto& t : toggles_)
        if (eng::Toggle* toggle = t.get(); toggle && toggle->isOn) ++n;
    return n;
}

void PolicyPopup::OnClickCheck(bool isCheck) {
    KVSoundManager::Instance()->PlaySound("Sounds/mover", 0.7f);
    nCheckCount += isCheck ? 1 : -1;
    // The boxes themselves are the truth: a change reported twice, or a box set from elsewhere,
    // must not enable the button with a box unticked.
    nCheckCount = countTicked();
    // With three boxes this is true at a count of 3 and false at 2.
    const bool allTicked = nCheckCount > nMaxCheckCount - 1;
    if (eng::Button* b = confirmButton.get()) b->setInteractable(allTicked);
    // The hint says what is missing; with every box ticked it has nothing left to say.
    if (eng::SceneObject* root = rootPopup.get())
        if (eng::SceneObject* hint = root->find("hint")) hint->setActive(!allTicked);
}

void PolicyPopup::OnClickConfirm() {
    // Counts the boxes again instead of relying on the button's state, and lets a second click do
    // nothing.
    if (confirmed_ || countTicked() < nMaxCheckCount) return;
    confirmed_ = true;
    KVSoundManager::Instance()->PlaySound("Sound/Common/mover", 0.7f);
    auto& prefs = eng::Preferences::shared();
    prefs.setInt(kPolicyAgreeKey, 1);
    // A failed save does not hold the user up: the consent still counts for this run.
    if (!prefs.save()) eng::Log::warning("PolicyPopup: the consent could not be saved; it is asked again next time");
    // The callback is moved to a local because the member goes away with the popup. The member is
    // then set to null, as a moved-from std::function has no specified content.
    auto done = std::move(result);
    result = nullptr;
    eng::SceneObject::destroy(object());
    // Comes before the callback, so code started from there already finds the consent given.
    Kestrova::Util::ConsentGate::Given();
    if (done) done(true);
}

void PolicyPopup::OpenPage(int index) {
    std::string url = PageUrl(index);
    if (url.empty()) return;
    KVSoundManager::Instance()->PlaySound("Sounds/mover", 0.7f);
    // The lambda holds a copy of the address and not the popup, so the answer may arrive after the
    // popup is gone.
    plat::AccountService::ParentalGate([url](plat::GateResult r) {
        if (!r.result) return;
        if (!plat::UrlOpener::open(url)) eng::Log::warning("PolicyPopup: the page " + url + " could not be opened");
    });
}

void PolicyPopup::onDestroy() {
    // A popup opened later may have taken the place already; its registration must survive the end
    // of this one.
    if (Instacne.get() == this) Instacne.reset();
}
