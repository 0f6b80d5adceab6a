/*
 * Maps language numbers to names and device language codes to language numbers, both through
 * constant tables. languageName indexes an array by the enumeration's number, and languageFromCode
 * looks a code up in a map and settles "zh" by script. Neither function reports an error: input
 * outside the tables comes back as digits or as Unknown.
 */
#include "platform/SystemLanguage.h"

#include <map>

namespace plat {

namespace {
// Indexed directly by the enumeration's number, so the order here must match SystemLanguage entry
// for entry: 0 is "Afrikaans", 31 is "SerboCroatian", 43 is "Unknown".
const char* const kNames[] = {
    "Afrikaans",  "Arabic",   "Basque",  "Belarusian",    "Bulgarian",  "Catalan",           "Chinese",
    "Czech",      "Danish",   "Dutch",   "English",       "Estonian",   "Faroese",           "Finnish",
    "French",     "German",   "Greek",   "Hebrew",        "Hungarian",  "Icelandic",         "Indonesian",
    "Italian",    "Japanese", "Korean",  "Latvian",       "Lithuanian", "Norwegian",         "Polish",
    "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak",     "Slovenian",         "Spanish",
    "Swedish",    "Thai",     "Turkish", "Ukrainian",     "Vietnamese", "ChineseSimplified", "ChineseTraditional",
    "Hindi",      "Unknown"};
}  // namespace

std::string languageName(SystemLanguage language) {
    int n = static_cast<int>(language);
    // 43 is the last index of kNames, so the two must grow together. A number read from storage
    // can be cast to the enumeration unchecked; 50 then gives "50" instead of a read past the
    // array.
    if (n < 0 || n > 43) return std::to_string(n);
    return kNames[n];
}

SystemLanguage languageFromCode(const std::string& code, bool traditionalChinese) {
    // Built on the first call and kept. Several codes may share a language, as "he" and "iw" do.
    // Keys match exactly, so "EN" or "en-US" gives Unknown; callers pass the bare lower-case code.
    static const std::map<std::string, SystemLanguage> table = {
        {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
        {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
        {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
        {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
        {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},
        {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
        {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
        {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},
        {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
        {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},
        {"id", SystemLanguage::Indonesian},    {"in", SystemLanguage::Indonesian},
        {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
        {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
        {"lt", SystemLanguage::Lithuanian},    {"no", SystemLanguage::Norwegian},
        {"nb", SystemLanguage::Norwegian},     {"nn", SystemLanguage::Norwegian},
        {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
        {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
        {"sh", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
        {"sr", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
        {"sl", SystemLanguage::Slovenian},     {"es", SystemLanguage::Spanish},
        {"sv", SystemLanguage::Swedish},       {"th", SystemLanguage::Thai},
        {"tr", SystemLanguage::Turkish},       {"uk", SystemLanguage::Ukrainian},
        {"vi", SystemLanguage::Vietnamese},    {"hi", SystemLanguage::Hindi},
    };
    // Chinese is not in the table because the code alone does not tell the script. The plain
    // Chinese value is never returned from here.
    if (code == "zh")
        return traditionalChinese ? SystemLanguage::ChineseTraditional : SystemLanguage::ChineseSimplified;
    auto it = table.find(code);
    return it == table.end() ? SystemLanguage::Unknown : it->second;
}

}  // namespace plat
