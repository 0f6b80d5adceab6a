#pragma once
// The platform's language enumeration. The numbers are part of stored formats (the contents
// language is stored as its number) and must never change.
#include <string>

namespace plat {

enum class SystemLanguage : int {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Hindi = 42,
    Unknown = 43,
};

// The enumeration name ("German", "ChineseTraditional"); a number outside the table gives its digits.
std::string languageName(SystemLanguage language);
// The language of an ISO 639-1 code as the device reports it ("zh" with a traditional script or
// region gives ChineseTraditional, other "zh" ChineseSimplified); unknown codes give Unknown.
SystemLanguage languageFromCode(const std::string& code, bool traditionalChinese = false);

}  // namespace plat
