#pragma once
// Device facts a phone's OS would answer: language and country from the environment's locale.
// Tests may override them; an override lasts until cleared.
#include <optional>
#include <string>

#include "platform/SystemLanguage.h"

namespace plat {

class Device {
public:
    static SystemLanguage language();
    static std::string countryCode();                           // ISO 3166 alpha-2, upper case ("KR"); may be empty
    static std::string languageCode();                          // ISO 639-1, lower case ("ko"); "en" when unknown
    static void overrideLocale(const std::string& localeName);  // e.g. "zh_TW.UTF-8"
    static void clearOverride();
};

}  // namespace plat
