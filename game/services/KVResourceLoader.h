#pragma once
// Loads built-in resources preferring a localized variant: the same name in a sibling folder
// "res-" + language code, with English as the fallback, then the unlocalized file.
//
//   Load<AudioClip>("Sound/Common/mover") on a Korean device tries
//     Sound/Common/res-ko/mover  (only when anything of any kind exists there)
//     else Sound/Common/res-en/mover
//   and, when that typed load finds nothing, Sound/Common/mover.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/services/KVLanguageManager.h"
#include "platform/Device.h"

namespace Kestrova::Util {

class KVResourceLoader {
public:
    // Without a language the device language is used (not the contents language). Null when
    // nothing exists in any variant (logged).
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path, std::optional<SystemLanguage> language = std::nullopt) {
        SystemLanguage lang = language ? *language : plat::Device::language();
        if (auto r = eng::Resources::load<T>(CombineResourcePath(path, lang))) return r;
        std::string plain = CombineResourcePath(path, std::nullopt);
        auto r = eng::Resources::load<T>(plain);
        if (!r) eng::Log::info(plain + " 이(가) 존재하지 않습니다.");
        return r;
    }

    // The path to try: "{dir}res-{code}/{name}" when anything exists there, else the English
    // folder; without a language, the path unchanged.
    static std::string CombineResourcePath(const std::string& fullPath, std::optional<SystemLanguage> language);
};

}  // namespace Kestrova::Util
