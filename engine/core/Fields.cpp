#include "engine/core/Fields.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace eng {

Fields::Fields(const Json& data, std::string context) : mode_(Mode::Read), in_(&data), context_(std::move(context)) {}

Fields::Fields() : mode_(Mode::Write), out_(Json::object()) {}

void Fields::runFixups(RefResolver& resolver) {
    for (auto& f : fixups_) f(resolver);
    fixups_.clear();
}

void Fields::warnType(const std::string& where, const char* expected) {
    Log::warning("Field " + where + ": expected " + expected);
}

std::string Fields::refString(const Json& j) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '@') return s.substr(1);
        return {};
    }
    if (j.is_object() && j.contains("ref") && j["ref"].is_string()) return j["ref"].get<std::string>();
    return {};
}

namespace fields_detail {

Component* findComponentOn(SceneObject* obj, bool (*match)(Component*)) {
    for (auto& c : obj->components())
        if (!c->engineState().destroyed && match(c.get())) return c.get();
    return nullptr;
}

// "@~<serial>": resolvable while the object lives (copies map it to the copied object).
std::string objectRefName(const SceneObject* obj) { return obj ? "@~" + std::to_string(obj->serial()) : std::string(); }

std::string componentRefName(const Component* c) { return c ? objectRefName(c->object()) : std::string(); }

SceneObject* componentObject(Component* c) { return c ? c->object() : nullptr; }

}  // namespace fields_detail

}  // namespace eng
