#pragma once
// The device's language and country, read from the environment's locale (LC_ALL, LC_MESSAGES,
// LANG, in that order), for example "ko_KR.UTF-8" -> language "ko", country "KR", script "".
// "zh_TW", "zh_HK" and "zh_Hant" read as Traditional Chinese.
#include <string>

namespace plat {

struct DeviceLocale {
    std::string language;  // ISO 639-1, lower case; "en" when unknown
    std::string country;   // ISO 3166 alpha-2, upper case; may be empty
    std::string script;    // "Hant", "Hans" or empty

    static DeviceLocale fromEnvironment();
    static DeviceLocale parse(const std::string& localeName);
    bool isTraditionalChinese() const;
};

}  // namespace plat
