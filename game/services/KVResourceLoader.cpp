/*
 * Works out the path of a resource's localized variant, asking only whether something exists
 * there.
 */
#include "game/services/KVResourceLoader.h"

namespace Kestrova::Util {

std::string KVResourceLoader::CombineResourcePath(const std::string& fullPath, std::optional<SystemLanguage> language) {
    size_t slash = fullPath.rfind('/');
    std::string dir = slash == std::string::npos ? "" : fullPath.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
    if (!language) return dir + name;
    std::string candidate = dir + "res-" + KVLanguageManager::GetLanguageCode(*language) + "/" + name;
    if (eng::Resources::exists(candidate)) return candidate;
    // Returned without a check; Load goes on to the plain path when nothing is found there.
    return dir + "res-" + KVLanguageManager::GetLanguageCode(SystemLanguage::English) + "/" + name;
}

}  // namespace Kestrova::Util
