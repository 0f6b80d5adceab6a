/*
 * Decides which language the contents use and keeps that decision in memory and in the preferences
 * store. A read takes the value set in this run first, then the stored number, then one derived
 * from the device. Writes pass through one setter, which refuses languages without contents and
 * folds the Chinese variants into one. ApplyDeviceLanguage calls that setter at the start unless a
 * choice has been marked.
 */
#include "game/services/KVLanguageManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "platform/Device.h"

namespace Kestrova::Util {

std::optional<SystemLanguage> KVLanguageManager::contentslLanguage;

namespace {
constexpr const char* kKey = "contentsLanguage";
constexpr const char* kChosenKey = "contentsLanguageChosen";
// Lies outside the language numbers, so a missing key can be told from a stored 0, which is a real
// language ("af").
constexpr int kAbsent = -999;

// Code per language number 0..42; 43 (Unknown) is the device language's code.
const char* const kCodes[] = {"af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi", "fr",
                              "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "rm",
                              "ru", "en", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", "zh", "zh", "en"};
}  // namespace

const std::vector<SystemLanguage>& KVLanguageManager::usableLanguages() {
    static const std::vector<SystemLanguage> list = {SystemLanguage::Korean,
                                                     SystemLanguage::English,
                                                     SystemLanguage::Chinese,
                                                     SystemLanguage::ChineseSimplified,
                                                     SystemLanguage::ChineseTraditional,
                                                     SystemLanguage::Japanese,
                                                     SystemLanguage::Spanish,
                                                     SystemLanguage::Portuguese};
    return list;
}

bool KVLanguageManager::IsUsableLanguage(SystemLanguage language) {
    const auto& l = usableLanguages();
    return std::find(l.begin(), l.end(), language) != l.end();
}

std::string KVLanguageManager::GetLanguageCode(SystemLanguage language) {
    // Unknown stands for the device's language here. The second test is needed because the device
    // may answer Unknown as well.
    if (language == SystemLanguage::Unknown) {
        language = plat::Device::language();
        if (language == SystemLanguage::Unknown) return "en";
    }
    int n = static_cast<int>(language);
    // Keeps the index inside the 43 entries of kCodes; a number read from the store can reach this
    // point unchecked through ContentsLanguage().
    if (n < 0 || n > 42) return "en";
    return kCodes[n];
}

SystemLanguage KVLanguageManager::ContentsLanguage() {
    if (contentslLanguage) return *contentslLanguage;
    auto& prefs = eng::Preferences::shared();
    int stored = prefs.getInt(kKey, kAbsent);
    // Returned as stored, without a test for usability; ApplyDeviceLanguage makes that test for a
    // chosen language.
    if (stored != kAbsent) return static_cast<SystemLanguage>(stored);
    SystemLanguage device = plat::Device::language();
    SystemLanguage chosen = defaltLanguage;
    // A device set to ChineseTraditional passes the test, has the code "zh" and is stored as
    // Chinese. A device language outside the usable list leaves defaltLanguage in place.
    if (IsUsableLanguage(device)) chosen = GetLanguageCode(device) == "zh" ? SystemLanguage::Chinese : device;
    prefs.setInt(kKey, static_cast<int>(chosen));
    prefs.save();
    return static_cast<SystemLanguage>(prefs.getInt(kKey, static_cast<int>(chosen)));
}

void KVLanguageManager::ContentsLanguage(SystemLanguage value) {
    // A refusal changes neither the stored number nor the value in memory.
    if (!IsUsableLanguage(value)) {
        eng::Log::error("'" + plat::languageName(value) + "'은 설정할 수 있는 언어가 아닙니다.");
        return;
    }
    if (GetLanguageCode(value) == "zh") value = SystemLanguage::Chinese;
    auto& prefs = eng::Preferences::shared();
    prefs.setInt(kKey, static_cast<int>(value));
    contentslLanguage = value;
    prefs.save();
}

void KVLanguageManager::ChooseContentsLanguage(SystemLanguage value) {
    // Tested before the mark is set: otherwise a refused value would mark the language already
    // stored as a choice, and later starts would stop following the device.
    if (!IsUsableLanguage(value)) {
        ContentsLanguage(value);  // refused, with its error line
        return;
    }
    // Only set here; the save() inside the setter writes the mark and the language together.
    eng::Preferences::shared().setInt(kChosenKey, 1);
    ContentsLanguage(value);
}

void KVLanguageManager::ApplyDeviceLanguage() {
    if (eng::Preferences::shared().getInt(kChosenKey, 0) == 1) {
        if (IsUsableLanguage(ContentsLanguage())) return;
        eng::Log::warning("The contents language chosen is not usable; the device's language is used");
    }
    // If the device's language is not usable, the setter logs the error and the language in force
    // stays.
    ContentsLanguage(plat::Device::language());
}

void KVLanguageManager::resetForTests() { contentslLanguage.reset(); }

}  // namespace Kestrova::Util
