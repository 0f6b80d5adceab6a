#pragma once
// The localization package: user-visible texts looked up by term key in the current language,
// which follows the contents language. The term tables are the data file "Localization/Terms"
// plus one "Localization/Terms_<feature>.json" per feature, all of the form
// {"terms": {"<key>": {"ko": "...", "en": "...", ...}}}; a missing term or a term without a text
// in the language reads as the empty string.
#include <string>

#include "platform/SystemLanguage.h"

namespace Kestrova::Util {

class Localization {
public:
    static std::string GetTermTranslation(const std::string& term);
    static std::string GetTermTranslation(const std::string& term, plat::SystemLanguage language);
    // The code of the current language ("ko", "en", "zh", "ja", "es", "pt").
    static std::string CurrentLanguageCode();
    // Drops the loaded tables (after the data file changed, and between tests).
    static void Reload();
};

}  // namespace Kestrova::Util
