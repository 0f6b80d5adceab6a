/*
 * Answers text lookups from one merged JSON object that is built on the first lookup and kept
 * until Reload. The main table goes in first and the feature tables after it, so the main table
 * wins a shared key. A lookup then steps from the term to the language code to the string.
 */
#include "game/services/Localization.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/services/KVLanguageManager.h"

namespace Kestrova::Util {

namespace {
// Disengaged until the first lookup. Once set, even to an empty object, the tables count as read,
// so a failed load is not repeated before Reload.
std::optional<eng::Json> gTerms;

// Adds the "terms" of one table to `into`; a key that is defined already keeps its first text.
void mergeTerms(const eng::Json& table, const std::string& where, eng::Json& into) {
    if (!table.is_object() || !table.contains("terms") || !table["terms"].is_object()) {
        eng::Log::warning(where + " is missing or malformed; its texts read empty");
        return;
    }
    for (const auto& [key, value] : table["terms"].items()) {
        if (into.contains(key)) {
            eng::Log::warning(where + ": term \"" + key + "\" is defined already");
            continue;
        }
        into[key] = value;
    }
}

// The main table "Localization/Terms" plus every "Localization/Terms_<feature>.json" of the
// resource roots (in root order, then by name), so that each feature keeps its own terms.
const eng::Json& terms() {
    if (!gTerms) {
        eng::Json all = eng::Json::object();
        auto t = eng::Resources::load<eng::TextAsset>("Localization/Terms");
        mergeTerms(t ? t->json() : eng::Json(), "Localization/Terms", all);
        for (const auto& root : eng::Resources::roots()) {
            std::error_code ec;
            std::vector<std::filesystem::path> extras;
            // With the error code a root that has no Localization folder gives an empty range
            // instead of an exception.
            for (const auto& e : std::filesystem::directory_iterator(root / "Localization", ec)) {
                const auto name = e.path().filename().string();
                if (e.is_regular_file(ec) && name.rfind("Terms_", 0) == 0 && e.path().extension() == ".json") {
                    extras.push_back(e.path());
                }
            }
            // Directory order is unspecified; sorting fixes which of two feature files in a root
            // wins a shared key.
            std::sort(extras.begin(), extras.end());
            for (const auto& file : extras) {
                mergeTerms(eng::Resources::readJsonFile(file, "term table"), file.string(), all);
            }
        }
        gTerms = std::move(all);
    }
    return *gTerms;
}
}  // namespace

std::string Localization::CurrentLanguageCode() {
    return KVLanguageManager::GetLanguageCode(KVLanguageManager::ContentsLanguage());
}

std::string Localization::GetTermTranslation(const std::string& term) {
    return GetTermTranslation(term, KVLanguageManager::ContentsLanguage());
}

std::string Localization::GetTermTranslation(const std::string& term, plat::SystemLanguage language) {
    const eng::Json& t = terms();
    auto it = t.find(term);
    if (it == t.end() || !it->is_object()) return "";
    std::string code = KVLanguageManager::GetLanguageCode(language);
    auto txt = it->find(code);
    // A null or a number under the code must stop here, because get<std::string> would throw on
    // it.
    if (txt == it->end() || !txt->is_string()) return "";
    return txt->get<std::string>();
}

// Destroys the object that terms() returns by reference, so no such reference may be kept across
// this call.
void Localization::Reload() { gTerms.reset(); }

}  // namespace Kestrova::Util
