/*
 * Reads a list of animation parameters from JSON into typed entries with a name hash.
 * loadFromFile() gives null when the file yields no JSON and otherwise hands over to fromJson(),
 * which logs bad input and keeps whatever it could read.
 */
#include "game/scenes/AnimParameter.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"

const std::vector<std::string>& AnimParameter::extensions() {
    static const std::vector<std::string> e{".json"};
    return e;
}

std::shared_ptr<AnimParameter> AnimParameter::loadFromFile(const std::filesystem::path& file) {
    eng::Json j = eng::Resources::readJsonFile(file, "animation parameter list");
    if (j.is_null()) return nullptr;
    return fromJson(j, file.string());
}

namespace {
ParameterType typeOf(const eng::Json& t) {
    if (t.is_number_integer()) {
        int n = t.get<int>();
        // Only whole numbers 0 to 4 are cast: 3 becomes INT, while -1 or 7 becomes NONE. A number
        // written as 3.0 is not an integer in JSON terms and also ends as NONE.
        return n >= 0 && n <= 4 ? static_cast<ParameterType>(n) : ParameterType::NONE;
    }
    if (t.is_string()) {
        const std::string& s = t.get_ref<const std::string&>();
        // Names match in all capitals or all small letters; a mixed spelling such as "Bool" reads
        // as NONE.
        if (s == "BOOL" || s == "bool") return ParameterType::BOOL;
        if (s == "FLOAT" || s == "float") return ParameterType::FLOAT;
        if (s == "INT" || s == "int") return ParameterType::INT;
        if (s == "TRIGGER" || s == "trigger") return ParameterType::TRIGGER;
    }
    return ParameterType::NONE;
}
}  // namespace

std::shared_ptr<AnimParameter> AnimParameter::fromJson(const eng::Json& j, const std::string& where) {
    auto p = std::make_shared<AnimParameter>();
    if (!j.is_object()) {
        eng::Log::warning(where + ": an animation parameter list is a JSON object");
        return p;
    }
    if (j.contains("animController") && j["animController"].is_string()) p->animController = j["animController"];
    // A missing list is allowed and gives an empty result without a warning.
    if (!j.contains("parameterInfos")) return p;
    if (!j["parameterInfos"].is_array()) {
        eng::Log::warning(where + ": \"parameterInfos\" must be a list");
        return p;
    }
    for (const eng::Json& e : j["parameterInfos"]) {
        AnimParameterInfo info;
        if (e.is_object()) {
            if (e.contains("type")) info.type = typeOf(e["type"]);
            if (e.contains("hashName") && e["hashName"].is_number_integer()) {
                // A given hash wins over a name. It is read in 64 bits and then narrowed, so a
                // hash written unsigned still fits: 4294966062 becomes -1234.
                info.hashName = static_cast<int>(e["hashName"].get<int64_t>());
            } else if (e.contains("name") && e["name"].is_string()) {
                info.hashName = eng::Animator::stringToHash(e["name"].get<std::string>());
            } else {
                // With neither hash nor name there is nothing to address, so even a valid type is
                // dropped.
                info.type = ParameterType::NONE;
            }
        }
        if (info.type == ParameterType::NONE) eng::Log::warning(where + ": a parameter entry is skipped: " + e.dump());
        // Entries of type NONE are stored too, which keeps positions equal to those in the file;
        // code that walks the list has to pass over them.
        p->parameterInfos.push_back(info);
    }
    return p;
}
