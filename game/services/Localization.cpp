#include "game/services/Localization.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/services/KVLanguageManager.h"

namespace Kestrova::Util {

namespace {
std::optional<eng::Json> gTerms;

const eng::Json& terms() {
    if (!gTerms) {
        auto t = eng::Resources::load<eng::TextAsset>("Localization/Terms");
        eng::Json j = t ? t->json() : eng::Json();
        if (j.is_object() && j.contains("terms") && j["terms"].is_object()) {
            gTerms = j["terms"];
        } else {
            eng::Log::warning("Localization/Terms is missing or malformed; texts read empty");
            gTerms = eng::Json::object();
        }
    }
    return *gTerms;
}
}  // namespace

std::string Localization::CurrentLanguageCode() { return KVLanguageManager::GetLanguageCode(KVLanguageManager::ContentsLanguage()); }

std::string Localization::GetTermTranslation(const std::string& term) {
    return GetTermTranslation(term, KVLanguageManager::ContentsLanguage());
}

std::string Localization::GetTermTranslation(const std::string& term, plat::SystemLanguage language) {
    const eng::Json& t = terms();
    auto it = t.find(term);
    if (it == t.end() || !it->is_object()) return "";
    std::string code = KVLanguageManager::GetLanguageCode(language);
    auto txt = it->find(code);
    if (txt == it->end() || !txt->is_string()) return "";
    return txt->get<std::string>();
}

void Localization::Reload() { gTerms.reset(); }

}  // namespace Kestrova::Util
