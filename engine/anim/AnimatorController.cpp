/*
 * Turns controller JSON into shared state machine data and looks up parameters and states by name
 * hash. Parameters are read before the layers, because speed parameters and conditions are stored
 * as indices into the parameter list. Each layer is then built in two passes, its states first and
 * its transitions after, through a helper that holds references to the controller and the layer
 * being filled. A bad entry is logged or skipped while the rest of the controller still loads.
 * Names are resolved to indices here, so reordering the finished lists would break what points
 * into them.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// Booleans count as numbers, so true reads as 1. A string or another type gives the fallback.
float number(const Json& j, const char* key, float fallback) {
    if (!j.contains(key)) return fallback;
    const Json& v = j[key];
    if (v.is_number()) {
        float f = v.get<float>();
        // A value that overflows float, such as 1e300, becomes infinity and takes the fallback, so
        // no infinite time, speed or weight gets into the data.
        if (std::isfinite(f)) return f;
    }
    if (v.is_boolean()) return v.get<bool>() ? 1.0f : 0.0f;
    return fallback;
}

bool flag(const Json& j, const char* key, bool fallback) {
    if (!j.contains(key)) return fallback;
    const Json& v = j[key];
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    return fallback;
}

// A missing key and a value of the wrong type both read as "", so callers need just one test for
// empty.
std::string text(const Json& j, const char* key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

// On false, p may be partly filled and the caller must drop it.
bool parseParam(const Json& pj, AnimParamDef& p) {
    p.name = text(pj, "name");
    std::string type = text(pj, "type");
    if (p.name.empty()) return false;
    if (type == "bool")
        p.type = AnimParamType::Bool;
    else if (type == "float")
        p.type = AnimParamType::Float;
    else if (type == "int" || type == "integer")
        p.type = AnimParamType::Int;
    else if (type == "trigger")
        p.type = AnimParamType::Trigger;
    else
        return false;
    p.hash = Animator::stringToHash(p.name);
    // All three defaults are filled whatever the type is. A default of 2.5 gives float 2.5, int 3
    // (lround rounds halves away from zero) and bool true.
    p.defaultFloat = number(pj, "default", 0);
    p.defaultInt = static_cast<int>(std::lround(p.defaultFloat));
    p.defaultBool = flag(pj, "default", false);
    return true;
}

// Works on one layer while it is being filled. It keeps references, so the controller and the
// layer must outlive it, and the controller's parameters must already be complete.
struct LayerBuild {
    const AnimatorController& ctl;
    AnimLayerDef& layer;
    std::string where;

    // Sees just the states added so far. During the first pass it therefore serves as the
    // duplicate check, and later it resolves names.
    int stateIndex(const std::string& name) const {
        for (size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // False (logged) when the transition refers to something missing or can never fire.
    bool parseTransition(const Json& tj, int from, AnimTransition& t) const {
        std::string to = text(tj, "to");
        t.from = from;
        t.to = stateIndex(to);
        if (t.to < 0) {
            Log::warning(where + ": transition to unknown state '" + to + "'");
            return false;
        }
        t.hasExitTime = flag(tj, "hasExitTime", false);
        t.exitTime = number(tj, "exitTime", 1);
        t.duration = std::max(0.0f, number(tj, "duration", 0));
        t.offset = number(tj, "offset", 0);
        t.canTransitionToSelf = flag(tj, "canTransitionToSelf", false);
        if (tj.contains("conditions") && tj["conditions"].is_array()) {
            for (const Json& cj : tj["conditions"]) {
                AnimCondition c;
                std::string param = text(cj, "param");
                c.param = ctl.findParameter(Animator::stringToHash(param));
                // One bad condition rejects the whole transition, since leaving out that test
                // alone would let the transition fire too easily. By then t is partly filled, so
                // callers discard it on false.
                if (c.param < 0) {
                    Log::warning(where + ": condition on unknown parameter '" + param + "'");
                    return false;
                }
                std::string mode = text(cj, "mode");
                // An absent mode, or one that is not a string, counts as "if".
                if (mode.empty() || mode == "if")
                    c.mode = AnimCondMode::If;
                else if (mode == "ifNot")
                    c.mode = AnimCondMode::IfNot;
                else if (mode == "greater")
                    c.mode = AnimCondMode::Greater;
                else if (mode == "less")
                    c.mode = AnimCondMode::Less;
                else if (mode == "equals")
                    c.mode = AnimCondMode::Equals;
                else if (mode == "notEqual")
                    c.mode = AnimCondMode::NotEqual;
                else {
                    Log::warning(where + ": unknown condition mode '" + mode + "'");
                    return false;
                }
                c.threshold = number(cj, "threshold", 0);
                t.conditions.push_back(c);
            }
        }
        if (t.conditions.empty() && !t.hasExitTime) {
            Log::warning(where + ": transition to '" + to + "' has neither conditions nor an exit time");
            return false;
        }
        return true;
    }

    void addStateTransition(const Json& tj, int from) {
        AnimTransition t;
        if (!parseTransition(tj, from, t)) return;
        // The index is taken before the push: with 3 transitions stored, the state records 3 and
        // the next line fills that slot. Swapping the two lines would leave the index one too
        // high.
        layer.states[static_cast<size_t>(from)].transitions.push_back(static_cast<int>(layer.transitions.size()));
        layer.transitions.push_back(std::move(t));
    }
};

}  // namespace

const std::vector<std::string>& AnimatorController::extensions() {
    static const std::vector<std::string> e{".json"};
    return e;
}

std::shared_ptr<AnimatorController> AnimatorController::loadFromFile(const std::filesystem::path& file) {
    Json j = Resources::readJsonFile(file, "Animator controller");
    if (j.is_null()) return nullptr;
    return fromJson(j, file.string());
}

// Returns null just when the top level is not an object. Without a "layers" array the result is a
// controller that has parameters but no layers.
std::shared_ptr<AnimatorController> AnimatorController::fromJson(const Json& j, const std::string& context) {
    if (!j.is_object()) {
        Log::error("Animator controller is not a JSON object: " + context);
        return nullptr;
    }
    auto ctl = std::make_shared<AnimatorController>();
    if (j.contains("parameters") && j["parameters"].is_array()) {
        for (const Json& pj : j["parameters"]) {
            AnimParamDef p;
            if (!pj.is_object() || !parseParam(pj, p)) {
                Log::warning(context + ": parameter needs a name and a type (bool, float, int, trigger)");
                continue;
            }
            // Compared by hash, as lookups are, so a different name with the same hash is refused
            // too. The first entry wins.
            if (ctl->findParameter(p.hash) >= 0) {
                Log::warning(context + ": parameter '" + p.name + "' is listed twice");
                continue;
            }
            ctl->parameters.push_back(std::move(p));
        }
    }
    if (!j.contains("layers") || !j["layers"].is_array()) return ctl;
    for (const Json& lj : j["layers"]) {
        if (!lj.is_object()) continue;
        AnimLayerDef layer;
        // The name must be settled before the states are read, because it goes into each state's
        // full path hash, as in "Base Layer.idle".
        if (auto n = text(lj, "name"); !n.empty()) layer.name = n;
        layer.weight = clamp01(number(lj, "weight", 1));
        std::string where = context + " layer " + layer.name;
        LayerBuild b{*ctl, layer, where};
        // A named constant, so that the reference below binds to either array without a copy and
        // stays valid for both passes.
        const Json empty = Json::array();
        const Json& states = lj.contains("states") && lj["states"].is_array() ? lj["states"] : empty;
        for (const Json& sj : states) {
            AnimStateDef s;
            s.name = text(sj, "name");
            if (s.name.empty() || b.stateIndex(s.name) >= 0) {
                Log::warning(where + ": a state without a name, or listed twice");
                continue;
            }
            s.shortNameHash = Animator::stringToHash(s.name);
            s.fullPathHash = Animator::stringToHash(layer.name + "." + s.name);
            s.tagHash = Animator::stringToHash(text(sj, "tag"));
            s.speed = number(sj, "speed", 1);
            s.idleMotion = flag(sj, "idleMotion", false);
            // A negative rate becomes 0, which means the clock's own rate.
            s.poseRate = std::max(0.0f, number(sj, "poseRate", 0));
            // A string is loaded as a resource and an object is parsed as an inline clip. If
            // loading fails, the state is kept without a clip, so transitions to it still resolve.
            if (sj.contains("clip")) {
                const Json& cj = sj["clip"];
                if (cj.is_string()) {
                    s.clip = Resources::load<AnimationClip>(cj.get<std::string>());
                    if (!s.clip) Log::warning(cj.get<std::string>() + " 이(가) 존재하지 않습니다.");
                } else if (cj.is_object()) {
                    s.clip = AnimationClip::fromJson(cj, where + " state " + s.name);
                }
            }
            if (auto sp = text(sj, "speedParameter"); !sp.empty()) {
                s.speedParam = ctl->findParameter(Animator::stringToHash(sp));
                // An int parameter is refused as well. The state stays, with -1 for no speed
                // parameter.
                if (s.speedParam < 0 ||
                    ctl->parameters[static_cast<size_t>(s.speedParam)].type != AnimParamType::Float) {
                    Log::warning(where + ": speed parameter '" + sp + "' is not a float parameter");
                    s.speedParam = -1;
                }
            }
            layer.states.push_back(std::move(s));
        }
        // Transitions after all states exist, so they may point forward.
        for (size_t i = 0; i < states.size(); ++i) {
            const Json& sj = states[i];
            // Looked up by name because skipped entries shift the indices: if the second of three
            // entries has no name, the third is states[2] in the JSON but index 1 in the layer.
            int from = b.stateIndex(text(sj, "name"));
            if (from < 0 || !sj.contains("transitions") || !sj["transitions"].is_array()) continue;
            for (const Json& tj : sj["transitions"]) b.addStateTransition(tj, from);
        }
        // These are appended after the transitions listed inside the states, so for the same
        // source state the inline ones are tested first.
        if (lj.contains("transitions") && lj["transitions"].is_array()) {
            for (const Json& tj : lj["transitions"]) {
                std::string from = text(tj, "from");
                if (from == "any" || from == "Any State") {
                    AnimTransition t;
                    if (b.parseTransition(tj, -1, t)) layer.anyState.push_back(std::move(t));
                    continue;
                }
                int idx = b.stateIndex(from);
                if (idx < 0) {
                    Log::warning(where + ": transition from unknown state '" + from + "'");
                    continue;
                }
                b.addStateTransition(tj, idx);
            }
        }
        // Added behind the "any" entries of the list above, which therefore take precedence.
        if (lj.contains("anyState") && lj["anyState"].is_array()) {
            for (const Json& tj : lj["anyState"]) {
                AnimTransition t;
                if (b.parseTransition(tj, -1, t)) layer.anyState.push_back(std::move(t));
            }
        }
        if (auto d = text(lj, "defaultState"); !d.empty()) {
            int idx = b.stateIndex(d);
            if (idx < 0) Log::warning(where + ": unknown default state '" + d + "'");
            // An unknown name gives -1, which is raised to 0, the first state. A layer without
            // states also has 0 here, so check the index against the state count before using it.
            layer.defaultState = std::max(idx, 0);
        }
        // The helper refers to this layer, so it must not be used after the move.
        ctl->layers.push_back(std::move(layer));
    }
    return ctl;
}

int AnimatorController::findParameter(int hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash) return static_cast<int>(i);
    return -1;
}

// An out-of-range layer gives -1. The first state that matches by either hash is returned.
int AnimatorController::findState(int layer, int hash) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].shortNameHash == hash || states[i].fullPathHash == hash) return static_cast<int>(i);
    return -1;
}

}  // namespace eng
