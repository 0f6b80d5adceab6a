#pragma once
// Plays an AnimatorController's state machines on its object and the objects below it.
//
// When it runs: every frame in the engine's Physics phase, before the 2D contact step (so after
// update() and routines, before lateUpdate()), each active and enabled animator advances its
// layers by Time::deltaTime() × speed × the state's speed (unscaled time with unscaledTime), takes
// at most one transition per layer, and writes its clips' values. So:
//   | frame | game code (update / routine)        | animator step in the same frame          |
//   |-------|-------------------------------------|------------------------------------------|
//   | N     | setTrigger("jump")                  | transition to "jump" (time 0), pose at 0  |
//   | N+1   | getCurrentStateInfo: "jump", 0      | advances to dt                            |
//   | N+2   | normalizedTime = dt / length        | ...                                       |
// A state entered by a transition or by play() is sampled, not advanced, in its first step: play
// (state, layer, t) in update() shows the pose at t in that frame. getCurrentStateInfo reflects
// play() at once and a transition from the step that took it.
//
// Transitions: the any-state transitions of the layer first, then the current state's, in file
// order; the first whose conditions all hold and whose exit time has come fires. Exit time: the
// source state's normalized time has reached exitTime (for looping clips and exitTime < 1: the
// moment the time passes exitTime in each loop). Switches are instant. The triggers a fired
// transition tests are reset; a trigger nothing used stays set (so one set while a transition
// waits for its exit time is used when it fires, and one set before a state that reacts to it is
// used there).
//
// Normalized time = seconds in the state / clip length; it keeps growing past 1 (looping clips
// wrap their pose, others hold the last pose). An empty state or a clip of length 0 counts 1 s.
//
// Deactivating the object (or disabling the component) resets the state machine to its default
// states and the parameters to their defaults, unless keepStateOnDisable is set.
//
// Names and hashes: stringToHash is 32-bit FNV-1a of the UTF-8 bytes, as a signed int. States are
// found by the hash of their name or of "LayerName.StateName"; parameters by the hash of their name.
// Unknown names are logged (once per animator and name) and ignored; reads give false / 0.
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace eng {

struct AnimatorStateInfo {
    int fullPathHash = 0;
    int shortNameHash = 0;
    int tagHash = 0;
    float normalizedTime = 0;
    float length = 0;  // seconds of the state's clip (1 for an empty state)
    float speed = 1;
    bool loop = false;
    bool isName(const std::string& name) const;  // short name or "Layer.State"
    bool isTag(const std::string& tag) const;
};

class Animator : public Component {
    ENG_COMPONENT(Animator)
public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1;
    bool keepStateOnDisable = false;
    bool unscaledTime = false;

    static int stringToHash(std::string_view name);

    // Poses of looping states (idle sways, pulsing glows: slow, repeating motions) written at most
    // this many times a second of real time, all animators on one shared clock, so a scene whose
    // only motion is idle is redrawn that often rather than every frame. 0 (the default, and
    // headless): every step. States marked as idle motions (AnimStateDef::idleMotion) follow the
    // same clock with one-shot clips. Entering a state, a jump back in time and other clips write
    // at once. The pose written is the clip's at its time rounded to the rate's grid, so each
    // cycle of a loop shows the same poses.
    static void setLoopPoseRate(float perSecond);
    static float loopPoseRate();
    // The objects of the animators that wrote a pose on that clock since the last call (the frame
    // loop asks once a frame, to tell whether what a frame drew was idle motion alone).
    static std::vector<Weak<SceneObject>> takeIdlePosed();
    // Seconds of unscaled time from `unscaledNow` to the clock's next tick (none at rate 0).
    static std::optional<double> secondsToNextIdlePose(double unscaledNow);

    void reflect(Fields& f) override;
    // Replaces the controller and starts its default states with default parameters.
    void setController(std::shared_ptr<AnimatorController> c);

    void setTrigger(const std::string& name) { setTrigger(stringToHash(name), &name); }
    void setTrigger(int hash) { setTrigger(hash, nullptr); }
    void resetTrigger(const std::string& name) { resetTrigger(stringToHash(name), &name); }
    void resetTrigger(int hash) { resetTrigger(hash, nullptr); }
    // Bool accessors also set and read triggers; float and int accessors convert between the two.
    void setBool(const std::string& name, bool v) { setValue(stringToHash(name), &name, v ? 1.0f : 0.0f, Kind::Bool); }
    void setBool(int hash, bool v) { setValue(hash, nullptr, v ? 1.0f : 0.0f, Kind::Bool); }
    bool getBool(const std::string& name) const { return getValue(stringToHash(name), &name, Kind::Bool) != 0; }
    bool getBool(int hash) const { return getValue(hash, nullptr, Kind::Bool) != 0; }
    void setFloat(const std::string& name, float v) { setValue(stringToHash(name), &name, v, Kind::Number); }
    void setFloat(int hash, float v) { setValue(hash, nullptr, v, Kind::Number); }
    float getFloat(const std::string& name) const { return getValue(stringToHash(name), &name, Kind::Number); }
    float getFloat(int hash) const { return getValue(hash, nullptr, Kind::Number); }
    void setInteger(const std::string& name, int v) {
        setValue(stringToHash(name), &name, static_cast<float>(v), Kind::Number);
    }
    void setInteger(int hash, int v) { setValue(hash, nullptr, static_cast<float>(v), Kind::Number); }
    int getInteger(const std::string& name) const;
    int getInteger(int hash) const;
    bool hasParameter(int hash) const;
    // The controller's parameter list (empty without a controller).
    const std::vector<AnimParamDef>& parameters() const;

    // Switches `layer` (-1: the first layer that has the state) to the state at once. Without
    // normalizedTime: from 0, or, when the state is already playing, where it is.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
    void play(const std::string& state, int layer = -1, float normalizedTime = kKeepTime);
    void play(int stateHash, int layer = -1, float normalizedTime = kKeepTime);
    bool hasState(int layer, int stateHash) const;

    AnimatorStateInfo getCurrentStateInfo(int layer) const;
    // The current state's name in `layer` ("" without one); for tests, automation and debugging.
    std::string getCurrentStateName(int layer) const;
    int layerCount() const;
    std::string getLayerName(int layer) const;
    int getLayerIndex(const std::string& name) const;
    float getLayerWeight(int layer) const;
    void setLayerWeight(int layer, float weight);

    // Advances and applies by `seconds` of animation time (the engine calls it once per frame).
    void evaluate(float seconds);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    enum class Kind { Bool, Number };
    struct Value {
        float number = 0;
        bool flag = false;
    };
    struct LayerRun {
        int state = -1;
        float seconds = 0;
        bool fresh = true;  // entered since the last step: sample, do not advance
        float weight = 1;
        // The pose last written: its state, time and tick of the looping-pose clock.
        int poseState = -1;
        float poseSeconds = 0;
        int64_t poseTick = -1;
    };

    void setTrigger(int hash, const std::string* name);
    void resetTrigger(int hash, const std::string* name);
    void setValue(int hash, const std::string* name, float v, Kind kind);
    float getValue(int hash, const std::string* name, Kind kind) const;
    int paramIndex(int hash, const std::string* name) const;
    void ensureRuntime() const;
    void resetRuntime() const;
    float stateLength(int layer, int state) const;
    bool conditionsHold(const AnimTransition& t) const;
    bool exitTimeReached(const AnimTransition& t, int layer, float prevSeconds, float seconds) const;
    void enter(int layer, int state, float normalizedTime);
    void warnOnce(const std::string& what) const;

    mutable const AnimatorController* built_ = nullptr;
    mutable std::shared_ptr<AnimatorController> keepAlive_;
    mutable std::vector<Value> values_;
    mutable std::vector<LayerRun> layers_;
    mutable std::set<std::string> warned_;
};

}  // namespace eng
