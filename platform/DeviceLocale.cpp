/*
 * Splits a locale name, taken from the environment or handed in, into language, country and
 * script, and decides from these whether Chinese is Traditional.
 */
#include "platform/DeviceLocale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace plat {

DeviceLocale DeviceLocale::fromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // "C" and "POSIX" name no language, so the search goes on to the next variable.
        if (v && *v && std::string(v) != "C" && std::string(v) != "POSIX") return parse(v);
    }
    return parse("en_US");
}

DeviceLocale DeviceLocale::parse(const std::string& name) {
    DeviceLocale l;
    std::string s = name.substr(0, name.find_first_of(".@"));
    std::string modifier;
    if (auto at = name.find('@'); at != std::string::npos) modifier = name.substr(at + 1);
    std::replace(s.begin(), s.end(), '-', '_');
    size_t p = s.find('_');
    l.language = s.substr(0, p);
    std::transform(l.language.begin(), l.language.end(), l.language.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    std::string rest = p == std::string::npos ? "" : s.substr(p + 1);
    // Tells the parts apart by length, so their order is free: "zh-Hant_TW.UTF-8" gives script
    // "Hant" from four letters and country "TW" from two. Other lengths are ignored.
    while (!rest.empty()) {
        size_t q = rest.find('_');
        std::string part = rest.substr(0, q);
        if (part.size() == 4)
            l.script = part;
        else if (part.size() == 2) {
            l.country = part;
            std::transform(l.country.begin(), l.country.end(), l.country.begin(),
                           [](unsigned char c) { return std::toupper(c); });
        }
        rest = q == std::string::npos ? "" : rest.substr(q + 1);
    }
    // Only the language falls back; a country that was found stays.
    if (l.language.size() < 2 || l.language.size() > 3) l.language = "en";
    // A script in the name itself wins over one after the '@'.
    if (l.script.empty() && (modifier == "Hant" || modifier == "Hans")) l.script = modifier;
    return l;
}

bool DeviceLocale::isTraditionalChinese() const {
    return language == "zh" && (script == "Hant" || country == "TW" || country == "HK" || country == "MO");
}

}  // namespace plat
