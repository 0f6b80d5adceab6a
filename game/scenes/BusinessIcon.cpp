#include "game/scenes/BusinessIcon.h"

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Weak.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/services/KVResourceLoader.h"
#include "game/services/KVSoundManager.h"
#include "game/telemetry/KVFirebaseManager.h"
#include "platform/AccountService.h"
#include "platform/UrlOpener.h"

using Kestrova::Util::KVFirebaseManager;
using Kestrova::Util::KVFirebaseRemoteConfigKey;
using Kestrova::Util::KVFirebaseRemoteConfigManager;

ENG_REGISTER_COMPONENT(BusinessIcon);

namespace {
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        size_t at = s.find(sep, from);
        // Empty parts are kept: "a##c" gives three parts with an empty middle one, and an empty
        // text gives one empty part, so the result is never empty.
        parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}
// A link from the remote switches, or "" (logged) when the link opener would refuse it: a tap
// then asks no gate for an address that cannot open.
std::string allowedLink(const std::string& link) {
    // An empty link passes through without a warning, as it simply means there is none.
    if (link.empty() || plat::UrlOpener::isAllowed(link)) return link;
    eng::Log::warning("[BusinessIcon] remote link refused: " + link);
    return "";
}

}  // namespace

void BusinessIcon::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("m_iconNum", m_iconNum).field("m_target", m_target).field("_crmLink", _crmLink);
    f.field("_crmFirebaseLog", _crmFirebaseLog).field("crmIcon", crmIcon).field("m_isShow", m_isShow);
    f.field("moverClip", moverClip);
}

void BusinessIcon::awake() {
    if (!KVFirebaseRemoteConfigManager::GetBooleanValue(KVFirebaseRemoteConfigKey::BUSINESS_ICON_SHOW)) {
        // Returns before the button is wired, so a hidden icon has no tap handler from here.
        object()->setActive(false);
        return;
    }
    // The handler reads the link and log name at the time of the tap, so it can be set before they
    // are settled below.
    if (auto* b = getComponent<eng::Button>()) b->onClick.set([this] { JumpBusinessLink(); });
    // The business page is the icon's own link; the remote text may name another one.
    if (_crmLink.empty())
        _crmLink =
            allowedLink(KVFirebaseRemoteConfigManager::GetStringValue(KVFirebaseRemoteConfigKey::BUSINESS_ICON_LINK));
    std::vector<std::string> parts =
        split(KVFirebaseRemoteConfigManager::GetStringValue(KVFirebaseRemoteConfigKey::CRM_VALUE), '#');
    // The remote text is picture#log name#link with the link optional. With fewer than two parts
    // the picture, log name and link stay as they are.
    if (parts.size() < 2) return;
    if (crmIcon) {
        // A picture that is not there leaves the scene's picture (the loader logs it).
        if (auto icon = Kestrova::Util::KVResourceLoader::Load<eng::Texture>("Images/crm/" + parts[0]))
            crmIcon->sprite = icon;
    }
    _crmFirebaseLog = parts[1];
    // A third part replaces the link even when it is empty or refused; a tap then logs its events
    // and opens nothing.
    if (parts.size() >= 3) _crmLink = allowedLink(parts[2]);
}

void BusinessIcon::JumpBusinessLink() {
    Kestrova::Util::KVSoundManager::Instance()->PlaySound(moverClip, 1.0f);
    Kestrova::Util::AnalyticsParams params{{"target", _crmFirebaseLog}};
    KVFirebaseManager::SendEventLog("crm_tap", params);
    KVFirebaseManager::SendEventLog("crm_tap_kidslock", params);
    if (_crmLink.empty()) return;
    std::string link = _crmLink;
    eng::Weak<BusinessIcon> self = this;  // the gate may answer after the icon is gone
    plat::AccountService::ParentalGate([self, link](plat::GateResult r) {
        if (r.result && self) plat::UrlOpener::open(link);
    });
}
