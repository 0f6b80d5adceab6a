#pragma once
// The contents language: the language the game's contents are shown and spoken in, stored in the
// preferences store under "contentsLanguage" as the language's number and restricted to the
// languages for which contents exist. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "platform/SystemLanguage.h"

namespace Kestrova::Util {

using plat::SystemLanguage;

class KVLanguageManager {
public:
    static inline SystemLanguage defaltLanguage = SystemLanguage::English;
    static const std::vector<SystemLanguage>& usableLanguages();

    // First read of a run without a stored value decides it from the device language and stores it.
    static SystemLanguage ContentsLanguage();
    // Unusable languages are refused with an error line; the Chinese variants are stored as Chinese.
    static void ContentsLanguage(SystemLanguage value);
    // A parent's choice (the information popup): stored as above and kept across starts, marked
    // under "contentsLanguageChosen".
    static void ChooseContentsLanguage(SystemLanguage value);
    // The start's setting: the device's language, unless a parent has chosen one.
    static void ApplyDeviceLanguage();
    static std::string GetLanguageCode(SystemLanguage language);
    static bool IsUsableLanguage(SystemLanguage language);

    // The value set during this run (empty until the first write).
    static std::optional<SystemLanguage> contentslLanguage;
    static void resetForTests();
};

}  // namespace Kestrova::Util
