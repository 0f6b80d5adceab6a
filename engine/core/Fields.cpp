/*
 * Supports loading fields from JSON and starting an object to write them into: lookups with a
 * fallback, reference names and warnings. Bad data is survivable: a missing key gives the fallback
 * silently, a wrong type gives it with a warning. Warnings share one process-wide set, so a
 * repeated text is logged once until the set is cleared.
 */
#include "engine/core/Fields.h"

#include <algorithm>
#include <set>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace eng {

// Keeps a pointer to `data`, not a copy, so the JSON must outlive the reading.
Fields::Fields(const Json& data, std::string context) : mode_(Mode::Read), in_(&data), context_(std::move(context)) {}

Fields::Fields() : mode_(Mode::Write), out_(Json::object()) {}

void Fields::runFixups(RefResolver& resolver) {
    for (auto& f : fixups_) f(resolver);
    // Emptied after running, so a second call does not resolve the same references again.
    fixups_.clear();
}

namespace {
std::set<std::string>& warned() {
    static std::set<std::string> s;
    return s;
}
}  // namespace

void Fields::warnOnce(const std::string& text) {
    if (warned().insert(text).second) Log::warning(text);
}

void Fields::resetWarnings() { warned().clear(); }

void Fields::warnType(const std::string& where, const char* expected) {
    warnOnce("Field " + where + ": expected " + expected);
}

void Fields::warnUnknownKeys() {
    if (mode_ != Mode::Read || !in_ || !in_->is_object()) return;
    for (auto it = in_->begin(); it != in_->end(); ++it) {
        const std::string& key = it.key();
        // Only names already in named_ count as known, so calling this before they are gathered
        // would report valid keys. "type" is exempt.
        if (key == "type" || std::find(named_.begin(), named_.end(), key) != named_.end()) continue;
        warnOnce(context_ + ": unknown key \"" + key + "\"");
    }
}

namespace {
const Json* member(const Json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}
}  // namespace

std::string Fields::stringOf(const Json& obj, const char* key, const std::string& fallback, const std::string& where) {
    const Json* m = member(obj, key);
    if (!m) return fallback;
    if (m->is_string()) return m->get<std::string>();
    warnOnce(where + "." + key + ": expected a string");
    return fallback;
}

bool Fields::boolOf(const Json& obj, const char* key, bool fallback, const std::string& where) {
    const Json* m = member(obj, key);
    if (!m) return fallback;
    if (m->is_boolean()) return m->get<bool>();
    warnOnce(where + "." + key + ": expected true or false");
    return fallback;
}

double Fields::numberOf(const Json& obj, const char* key, double fallback, const std::string& where) {
    const Json* m = member(obj, key);
    if (!m) return fallback;
    if (m->is_number()) return m->get<double>();
    warnOnce(where + "." + key + ": expected a number");
    return fallback;
}

// Accepts "@door" or {"ref":"door"} and gives "door" for both. A string without the "@" gives an
// empty result, as does any other shape.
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

// Names the owning object, not the component: on an object with serial 42 this gives "@~42", which
// refString() turns into "~42".
std::string componentRefName(const Component* c) { return c ? objectRefName(c->object()) : std::string(); }

SceneObject* componentObject(Component* c) { return c ? c->object() : nullptr; }

// `ref` comes without its "@", which is added back here. A null `found` means the object itself is
// missing; otherwise it exists but lacks the component.
void warnUnresolved(const std::string& where, const std::string& ref, SceneObject* found) {
    if (!found)
        Fields::warnOnce(where + ": reference @" + ref + " names no object");
    else
        Fields::warnOnce(where + ": @" + ref + " (" + found->path() + ") has no component of the referenced type");
}

}  // namespace fields_detail

}  // namespace eng
