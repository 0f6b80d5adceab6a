#pragma once
// A data asset naming the animation parameters a ResumeAnim saves and restores:
//
//   { "animController": "Animations/x",                 // what it was made for; not read at run time
//     "parameterInfos": [ {"type": "FLOAT", "hashName": -1234},
//                         {"type": 1, "name": "happy"} ] }   // "name" gives the hash of that name
//
// `type` is a ParameterType by number (0..4) or name; anything else reads as NONE (skipped).
// Loaded as a resource: Resources::load<AnimParameter>("Animations/x_params").
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Resources.h"

enum class ParameterType { NONE = 0, BOOL = 1, FLOAT = 2, INT = 3, TRIGGER = 4 };

struct AnimParameterInfo {
    ParameterType type = ParameterType::NONE;
    int hashName = 0;
};

class AnimParameter : public eng::Resource {
public:
    std::string animController;
    std::vector<AnimParameterInfo> parameterInfos;

    static const std::vector<std::string>& extensions();
    static std::shared_ptr<AnimParameter> loadFromFile(const std::filesystem::path& file);
    // Never null: bad entries are logged and read as NONE.
    static std::shared_ptr<AnimParameter> fromJson(const eng::Json& j, const std::string& where);
};
