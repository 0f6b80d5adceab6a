/*
 * Runs the state machines of the enabled animators and poses their objects with the clips of the
 * current states. Enabling puts an animator in a registry, whose system calls stepAll, which calls
 * evaluate. That advances each layer, takes at most one transition per layer, then applies clips
 * from the lowest layer up. The setters and play only change stored values and states, so the pose
 * follows at the next evaluate. Runtime values and layers run parallel to the controller's lists,
 * and ensureRuntime brings them up to date before they are indexed.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace eng {

ENG_REGISTER_COMPONENT(Animator);

namespace {

// Animators of one engine that are active and enabled; owned by the engine's system, so the list
// goes away with the engine.
struct Registry {
    std::map<uint64_t, Animator*> active;  // by component serial: creation order
};
// Weak on purpose: the strong reference lives in the system's callback, so this expires with it
// and the next enabled animator builds a new registry.
std::weak_ptr<Registry> gRegistry;

// Before the 2D contact step (order 0), so contacts see this frame's animated positions.
constexpr int kAnimatorSystemOrder = -100;

void stepAll();

// With `create` false this only looks, so disabling or destroying an animator cannot start a new
// registry. It can return null even with `create` true, when there is no current Frame.
std::shared_ptr<Registry> registry(bool create) {
    auto r = gRegistry.lock();
    if (r || !create) return r;
    Frame* e = Frame::current();
    if (!e) return nullptr;
    r = std::make_shared<Registry>();
    gRegistry = r;
    // The callback does not use `r`; capturing it is what keeps the registry alive after this
    // function returns.
    e->addSystem(
        Phase::Physics, [r] { stepAll(); }, kAnimatorSystemOrder);
    return r;
}

void stepAll() {
    auto r = registry(false);
    if (!r) return;
    std::vector<uint64_t> order;
    // Serials are copied first because onDisable erases from the map, which would upset a loop
    // over it. An animator that first registers during this pass is not in the copy and waits for
    // the next one.
    for (auto& [serial, a] : r->active) order.push_back(serial);
    // An animator's clip may deactivate objects (active tracks): look each one up again.
    for (uint64_t serial : order) {
        auto it = r->active.find(serial);
        if (it == r->active.end()) continue;
        Animator* a = it->second;
        if (!a->isActiveAndEnabled()) continue;
        float dt = a->unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
        a->evaluate(dt * a->speed);
    }
}

}  // namespace

// 32-bit FNV-1a. The unsigned char keeps bytes above 127 the same on platforms where char is
// signed, and the unsigned multiply wraps by definition. Results can be negative as int, so a
// negative hash is not an error value.
int Animator::stringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

bool AnimatorStateInfo::isName(const std::string& name) const {
    int h = Animator::stringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

bool AnimatorStateInfo::isTag(const std::string& tag) const { return Animator::stringToHash(tag) == tagHash; }

void Animator::reflect(Fields& f) {
    Component::reflect(f);
    f.field("controller", controller).field("speed", speed).field("keepStateOnDisable", keepStateOnDisable);
    f.field("unscaledTime", unscaledTime);
}

// Restarts even when the same controller is passed again: parameters, layer weights and states all
// return to their defaults.
void Animator::setController(std::shared_ptr<AnimatorController> c) {
    controller = std::move(c);
    resetRuntime();
}

void Animator::awake() { ensureRuntime(); }

void Animator::onEnable() {
    // The serial is the key, so enabling again replaces the entry instead of adding a second one.
    if (auto r = registry(true)) r->active[engineState().serial] = this;
}

void Animator::onDisable() {
    if (auto r = registry(false)) r->active.erase(engineState().serial);
    // Resetting here, not in onEnable, means that a disabled animator already reports its default
    // state and parameters.
    if (!keepStateOnDisable) resetRuntime();
}

void Animator::onDestroy() {
    if (auto r = registry(false)) r->active.erase(engineState().serial);
}

void Animator::warnOnce(const std::string& what) const {
    if (warned_.insert(what).second)
        Log::warning("Animator on " + (object() ? object()->path() : std::string("?")) + ": " + what);
}

// `controller` can be assigned without setController(), for example through reflect(), so users of
// the runtime call this first. The layer count also catches a controller whose layers were added
// or removed in place.
void Animator::ensureRuntime() const {
    if (built_ != controller.get() || (controller && layers_.size() != controller->layers.size())) resetRuntime();
}

void Animator::resetRuntime() const {
    built_ = controller.get();
    // Holding the old controller keeps its address from being reused. Otherwise a new controller
    // at the same address would equal `built_` and the stale runtime would stay.
    keepAlive_ = controller;
    values_.clear();
    layers_.clear();
    if (!controller) return;
    for (auto& p : controller->parameters) {
        Value v;
        v.number = p.type == AnimParamType::Int ? static_cast<float>(p.defaultInt) : p.defaultFloat;
        // A trigger starts unset whatever default its definition carries.
        v.flag = p.type == AnimParamType::Trigger ? false : p.defaultBool;
        values_.push_back(v);
    }
    for (auto& l : controller->layers) {
        LayerRun run;
        // -1 marks a layer without states, which evaluate() skips. A default outside the list is
        // clamped: 7 with three states becomes 2.
        run.state = l.states.empty() ? -1 : std::clamp(l.defaultState, 0, static_cast<int>(l.states.size()) - 1);
        run.weight = l.weight;
        layers_.push_back(run);
    }
}

// The hash alone finds the parameter; `name` only makes the warning readable and may be null.
// Callers must test for -1 before indexing `values_`.
int Animator::paramIndex(int hash, const std::string* name) const {
    ensureRuntime();
    int i = controller ? controller->findParameter(hash) : -1;
    if (i < 0) {
        std::string label = name ? "'" + *name + "'" : "hash " + std::to_string(hash);
        warnOnce(controller ? "no parameter " + label : "no controller (parameter " + label + ")");
    }
    return i;
}

// The flag stays set until a transition that tests it fires or resetTrigger() clears it, so a
// trigger can wait through many steps.
void Animator::setTrigger(int hash, const std::string* name) {
    int i = paramIndex(hash, name);
    if (i >= 0) values_[static_cast<size_t>(i)].flag = true;
}

void Animator::resetTrigger(int hash, const std::string* name) {
    int i = paramIndex(hash, name);
    if (i >= 0) values_[static_cast<size_t>(i)].flag = false;
}

// The parameter's declared type decides where the value goes, not the kind the caller used. 2.6 is
// stored as 3 in an Int, and as true in a Bool or Trigger.
void Animator::setValue(int hash, const std::string* name, float v, Kind) {
    int i = paramIndex(hash, name);
    if (i < 0) return;
    Value& val = values_[static_cast<size_t>(i)];
    AnimParamType type = controller->parameters[static_cast<size_t>(i)].type;
    bool flagParam = type == AnimParamType::Bool || type == AnimParamType::Trigger;
    if (flagParam)
        val.flag = v != 0;
    else
        val.number = type == AnimParamType::Int ? std::round(v) : v;
}

float Animator::getValue(int hash, const std::string* name, Kind) const {
    int i = paramIndex(hash, name);
    if (i < 0) return 0;
    const Value& val = values_[static_cast<size_t>(i)];
    AnimParamType type = controller->parameters[static_cast<size_t>(i)].type;
    if (type == AnimParamType::Bool || type == AnimParamType::Trigger) return val.flag ? 1.0f : 0.0f;
    return val.number;
}

int Animator::getInteger(const std::string& name) const {
    return static_cast<int>(std::lround(getValue(stringToHash(name), &name, Kind::Number)));
}

int Animator::getInteger(int hash) const {
    return static_cast<int>(std::lround(getValue(hash, nullptr, Kind::Number)));
}

bool Animator::hasParameter(int hash) const {
    ensureRuntime();
    return controller && controller->findParameter(hash) >= 0;
}

// The static empty list keeps the returned reference valid when there is no controller.
const std::vector<AnimParamDef>& Animator::parameters() const {
    static const std::vector<AnimParamDef> none;
    return controller ? controller->parameters : none;
}

// Never returns 0, since callers divide by it. A state without a clip, or with an empty one,
// counts as one second long. Upper bounds are not checked, so both indices must come from the
// current controller.
float Animator::stateLength(int layer, int state) const {
    if (!controller || layer < 0 || state < 0) return 1;
    const auto& s = controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    return s.clip && s.clip->length > 0 ? s.clip->length : 1.0f;
}

void Animator::enter(int layer, int state, float normalizedTime) {
    LayerRun& L = layers_[static_cast<size_t>(layer)];
    // kKeepTime leaves a state that is already running untouched, but starts a different one at 0.
    // Any other value restarts even the current state.
    if (normalizedTime == kKeepTime) {
        if (L.state == state) return;
        normalizedTime = 0;
    }
    if (!std::isfinite(normalizedTime)) normalizedTime = 0;
    L.state = state;
    // Normalized time is a fraction of the clip: 0.5 in a 2 second clip starts at 1 second.
    L.seconds = normalizedTime * stateLength(layer, state);
    L.fresh = true;
}

void Animator::play(const std::string& state, int layer, float normalizedTime) {
    int hash = stringToHash(state);
    bool found = false;
    // This search exists so that the warning can show the name; the hash overload searches again
    // and does the work.
    for (int l = 0; l < layerCount(); ++l)
        if ((layer < 0 || l == layer) && hasState(l, hash)) found = true;
    if (!found) {
        warnOnce("no state '" + state + "'" + (layer >= 0 ? " in layer " + std::to_string(layer) : std::string()));
        return;
    }
    play(hash, layer, normalizedTime);
}

void Animator::play(int stateHash, int layer, float normalizedTime) {
    ensureRuntime();
    if (!controller) {
        warnOnce("play without a controller");
        return;
    }
    int first = layer, last = layer;
    if (layer < 0) {
        first = 0;
        last = layerCount() - 1;
    }
    // A negative layer means all of them, and the lowest one that has the state takes it. A layer
    // past the end skips the loop and ends in the warning.
    for (int l = std::max(first, 0); l <= last && l < layerCount(); ++l) {
        int s = controller->findState(l, stateHash);
        if (s >= 0) {
            enter(l, s, normalizedTime);
            return;
        }
    }
    warnOnce("no state with hash " + std::to_string(stateHash) +
             (layer >= 0 ? " in layer " + std::to_string(layer) : std::string()));
}

bool Animator::hasState(int layer, int stateHash) const {
    ensureRuntime();
    return controller && controller->findState(layer, stateHash) >= 0;
}

AnimatorStateInfo Animator::getCurrentStateInfo(int layer) const {
    ensureRuntime();
    AnimatorStateInfo info;
    if (!controller || layer < 0 || layer >= layerCount()) {
        warnOnce("no layer " + std::to_string(layer));
        return info;
    }
    const LayerRun& L = layers_[static_cast<size_t>(layer)];
    if (L.state < 0) return info;
    const auto& s = controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(L.state)];
    info.fullPathHash = s.fullPathHash;
    info.shortNameHash = s.shortNameHash;
    info.tagHash = s.tagHash;
    info.length = stateLength(layer, L.state);
    // Not wrapped: 1.5 seconds into a 0.6 second loop gives 2.5, two full cycles and a half.
    info.normalizedTime = L.seconds / info.length;
    // The state's own speed times its parameter, if it has one. The animator's `speed` is not
    // included.
    info.speed = s.speed * (s.speedParam >= 0 ? values_[static_cast<size_t>(s.speedParam)].number : 1.0f);
    info.loop = s.clip && s.clip->loop;
    return info;
}

std::string Animator::getCurrentStateName(int layer) const {
    ensureRuntime();
    if (!controller || layer < 0 || layer >= layerCount()) return {};
    int state = layers_[static_cast<size_t>(layer)].state;
    if (state < 0) return {};
    return controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].name;
}

int Animator::layerCount() const {
    ensureRuntime();
    return static_cast<int>(layers_.size());
}

std::string Animator::getLayerName(int layer) const {
    if (!controller || layer < 0 || layer >= static_cast<int>(controller->layers.size())) return {};
    return controller->layers[static_cast<size_t>(layer)].name;
}

int Animator::getLayerIndex(const std::string& name) const {
    if (!controller) return -1;
    for (size_t i = 0; i < controller->layers.size(); ++i)
        if (controller->layers[i].name == name) return static_cast<int>(i);
    return -1;
}

float Animator::getLayerWeight(int layer) const {
    ensureRuntime();
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].weight : 0.0f;
}

void Animator::setLayerWeight(int layer, float weight) {
    ensureRuntime();
    if (layer >= 0 && layer < layerCount()) layers_[static_cast<size_t>(layer)].weight = clamp01(weight);
}

// All conditions must hold, and an empty list holds at once. Nothing is consumed here: triggers
// are cleared only once a transition has been chosen.
bool Animator::conditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        const Value& v = values_[static_cast<size_t>(c.param)];
        AnimParamType type = controller->parameters[static_cast<size_t>(c.param)].type;
        bool flagParam = type == AnimParamType::Bool || type == AnimParamType::Trigger;
        float x = flagParam ? (v.flag ? 1.0f : 0.0f) : v.number;
        bool ok = false;
        switch (c.mode) {
            case AnimCondMode::If: ok = x != 0; break;
            case AnimCondMode::IfNot: ok = x == 0; break;
            case AnimCondMode::Greater: ok = x > c.threshold; break;
            case AnimCondMode::Less: ok = x < c.threshold; break;
            case AnimCondMode::Equals:
                // Thresholds are floats, so Int parameters compare as rounded integers, while the
                // other types need an exact match.
                ok = type == AnimParamType::Int ? std::lround(x) == std::lround(c.threshold) : x == c.threshold;
                break;
            case AnimCondMode::NotEqual:
                ok = type == AnimParamType::Int ? std::lround(x) != std::lround(c.threshold) : x != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::exitTimeReached(const AnimTransition& t, int layer, float prevSeconds, float seconds) const {
    if (!t.hasExitTime || t.exitTime <= 0) return true;
    int state = layers_[static_cast<size_t>(layer)].state;
    float len = stateLength(layer, state);
    float prev = prevSeconds / len, now = seconds / len;
    const auto& s = controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    bool loop = s.clip && s.clip->loop;
    // In a loop, an exit time below 1 comes round once per cycle, so the test is whether this step
    // crossed it. With exit time 0.75, a step from 0.7 to 0.8 goes from floor -1 to floor 0 and
    // passes; 0.8 to 0.9 stays at 0 and does not. Otherwise reaching the time once is enough.
    if (loop && t.exitTime < 1) return std::floor(now - t.exitTime) > std::floor(prev - t.exitTime);
    return now >= t.exitTime;
}

namespace {
// Zero turns the limit off, and looping clips are then posed at every evaluate().
float gLoopPoseRate = 0;
std::vector<Weak<SceneObject>> gIdlePosed;
}  // namespace

void Animator::setLoopPoseRate(float perSecond) {
    gLoopPoseRate = std::max(0.0f, perSecond);
    gIdlePosed.clear();
}
float Animator::loopPoseRate() { return gLoopPoseRate; }
// Hands the list over and leaves an empty one, so each entry is reported once.
std::vector<Weak<SceneObject>> Animator::takeIdlePosed() { return std::exchange(gIdlePosed, {}); }

std::optional<double> Animator::secondsToNextIdlePose(double unscaledNow) {
    if (gLoopPoseRate <= 0) return std::nullopt;
    // The same tick as evaluate() takes: floor(time x rate).
    double next = (std::floor(unscaledNow * gLoopPoseRate) + 1) / gLoopPoseRate;
    return std::max(0.0, next - unscaledNow);
}

void Animator::evaluate(float dt) {
    ensureRuntime();
    if (!controller || !object()) return;
    for (int l = 0; l < layerCount(); ++l) {
        LayerRun& L = layers_[static_cast<size_t>(l)];
        if (L.state < 0) continue;
        const AnimLayerDef& def = controller->layers[static_cast<size_t>(l)];
        float prev = L.seconds;
        // A state entered by play() shows its starting pose for one step before its time moves.
        if (!L.fresh) {
            const auto& s = def.states[static_cast<size_t>(L.state)];
            float stateSpeed = s.speed * (s.speedParam >= 0 ? values_[static_cast<size_t>(s.speedParam)].number : 1.0f);
            L.seconds += dt * stateSpeed;
        }
        L.fresh = false;
        const AnimTransition* fired = nullptr;
        // Transitions from any state come before the state's own, and the first match in list
        // order wins. Without the self test, a condition that stays true would restart its target
        // at every step.
        for (const auto& t : def.anyState) {
            if (t.to == L.state && !t.canTransitionToSelf) continue;
            if (conditionsHold(t) && exitTimeReached(t, l, prev, L.seconds)) {
                fired = &t;
                break;
            }
        }
        if (!fired) {
            for (int idx : def.states[static_cast<size_t>(L.state)].transitions) {
                const auto& t = def.transitions[static_cast<size_t>(idx)];
                if (conditionsHold(t) && exitTimeReached(t, l, prev, L.seconds)) {
                    fired = &t;
                    break;
                }
            }
        }
        if (fired) {
            // Only the fired transition's triggers are cleared; those of transitions that did not
            // fire stay set. Values are shared by all layers, so a higher layer no longer sees a
            // trigger that a lower one used in this step.
            for (const AnimCondition& c : fired->conditions)
                if (controller->parameters[static_cast<size_t>(c.param)].type == AnimParamType::Trigger)
                    values_[static_cast<size_t>(c.param)].flag = false;
            enter(l, fired->to, fired->offset);
            // enter() marks the state fresh, but its starting pose is applied below in this same
            // call, so its time may move at the next one.
            L.fresh = false;
        }
    }
    // Apply after all layers moved, lower layers first so later layers win.
    for (int l = 0; l < layerCount(); ++l) {
        const LayerRun& L = layers_[static_cast<size_t>(l)];
        // The weight acts as a switch: there is no blending, and any value above 0 writes the full
        // pose.
        if (L.state < 0 || L.weight <= 0) continue;
        const auto& s = controller->layers[static_cast<size_t>(l)].states[static_cast<size_t>(L.state)];
        if (!s.clip) continue;
        LayerRun& run = layers_[static_cast<size_t>(l)];
        const bool idleClock = (s.clip->loop || s.idleMotion) && gLoopPoseRate > 0;
        // A state's own rate can lower the common one but not raise it: with a common rate of 10,
        // 5 stays 5 and 20 becomes 10.
        const float rate = s.poseRate > 0 ? std::min(s.poseRate, gLoopPoseRate) : gLoopPoseRate;
        if (idleClock) {
            auto tick = static_cast<int64_t>(std::floor(Time::unscaledTime() * rate));
            // At rate 10, times 1.23 and 1.28 share tick 12, so the second pose is skipped. A
            // changed state, or a time that moved backwards as after a replay, is posed at once.
            if (run.poseState == run.state && run.poseTick == tick && run.seconds >= run.poseSeconds) continue;
            run.poseTick = tick;
            // Looking at the last entry is enough to list an object once when several of its
            // layers pose in a row.
            if (gIdlePosed.empty() || gIdlePosed.back() != object()) gIdlePosed.emplace_back(object());
        }
        run.poseState = run.state;
        run.poseSeconds = run.seconds;
        float t = s.clip->clipTime(L.seconds);
        // On the rate's grid of clip time: every cycle (and every play of an idle motion) shows
        // the same poses, and sizes, whose scaled copies the renderer keeps.
        if (idleClock) t = std::round(t * rate) / rate;
        // This call can disable the animator, and onDisable() may then clear `layers_`. `L` and
        // `run` must not be used after it.
        s.clip->apply(object(), t);
        // A clip may switch this animator's own object off; its state was reset then.
        if (!isActiveAndEnabled()) break;
    }
}

}  // namespace eng
