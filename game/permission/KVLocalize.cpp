/*
 * Puts a translated text and a localized picture on the components beside it while the object
 * awakens. The device language is read a single time and used for both lookups, so text and
 * picture agree.
 */
#include "game/permission/KVLocalize.h"

#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/KVResourceLoader.h"
#include "game/services/Localization.h"
#include "platform/Device.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(KVLocalize);

void KVLocalize::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("term", term).field("sprite", sprite);
}

void KVLocalize::awake() {
    auto lang = plat::Device::language();
    if (!term.empty())
        if (auto* t = object()->getComponent<eng::Text>()) {
            std::string s = Localization::GetTermTranslation(term, lang);
            if (!s.empty()) t->setText(s);
            // Set even when no translation was found, so a kept text still carries the device's
            // language code.
            t->language = KVLanguageManager::GetLanguageCode(lang);
        }
    if (!sprite.empty())
        if (auto* img = object()->getComponent<eng::Image>())
            if (auto tex = KVResourceLoader::Load<eng::Texture>(sprite, lang)) img->sprite = tex;
}

}  // namespace Kestrova::Util
