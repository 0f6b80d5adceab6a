#pragma once
// An animator controller: parameters and layers of state machines, as data. Shared, read-only, by
// every Animator that uses it. Resource kind: Resources::load<AnimatorController>("Animations/demo/
// Character") reads a .json file:
//
//   { "parameters": [ {"name": "jump", "type": "trigger"},
//                     {"name": "speed", "type": "float", "default": 1},
//                     {"name": "happy", "type": "bool"}, {"name": "mood", "type": "int"} ],
//     "layers": [ {
//       "name": "Base Layer",                       // default "Base Layer"; later layers win
//       "weight": 1,                                // 0 leaves the layer's tracks unapplied
//       "defaultState": "idle",                     // default: the first state
//       "states": [
//         {"name": "idle", "clip": "Animations/demo/Kit_idle", "speed": 1, "tag": "",
//          "speedParameter": "speed",               // optional float parameter multiplying speed
//          "transitions": [ {"to": "jump", "conditions": [{"param": "jump"}]} ]},
//         {"name": "jump", "clip": { ...an inline clip, see AnimationClip.h... }} ],
//       "anyState": [ {"to": "spin", "conditions": [{"param": "spin"}], "canTransitionToSelf": false} ],
//       "transitions": [ {"from": "jump", "to": "idle", "hasExitTime": true, "exitTime": 1} ] } ] }
//
// A transition: "to", "conditions" (all must hold), "hasExitTime" + "exitTime" (normalized time of
// the source state), "duration" (seconds; switches are instant, the value is kept for data only),
// "offset" (normalized start time in the target), "canTransitionToSelf" (any-state only, default
// false). A condition: "param", "mode" one of if (default), ifNot, greater, less, equals,
// notEqual, and "threshold" (number). if / ifNot test a bool or trigger; the others a float or int.
// A transition with neither conditions nor an exit time never fires (logged). Names that refer to
// nothing are logged and the transition is dropped, so bad data never fires a wrong transition.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/resources/Resources.h"

namespace eng {

class AnimationClip;

// Numbered as the game's own parameter lists number them.
enum class AnimParamType { Bool = 1, Float = 2, Int = 3, Trigger = 4 };

struct AnimParamDef {
    std::string name;
    int hash = 0;
    AnimParamType type = AnimParamType::Bool;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimCondMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimCondition {
    int param = -1;  // index into parameters
    AnimCondMode mode = AnimCondMode::If;
    float threshold = 0;
};

struct AnimTransition {
    int from = -1;  // state index; -1: any state
    int to = -1;
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0;
    float offset = 0;
    bool canTransitionToSelf = false;
};

struct AnimStateDef {
    std::string name;
    int shortNameHash = 0;
    int fullPathHash = 0;  // hash of "LayerName.StateName"
    int tagHash = 0;
    std::shared_ptr<AnimationClip> clip;  // may be null: an empty state
    float speed = 1;
    int speedParam = -1;
    // A slow motion the scene plays on its own, not in answer to a touch (a character peeking out
    // now and then): even a one-shot clip then takes its poses from the idle clock, as loops do
    // (see Animator::setLoopPoseRate). JSON: "idleMotion": true.
    bool idleMotion = false;
    // A slower pace for this state on the idle clock, in poses a second (0: the clock's own rate;
    // never faster than it). A rate that divides the clock's keeps to its ticks. JSON: "poseRate".
    float poseRate = 0;
    std::vector<int> transitions;  // indices into the layer's transitions, in file order
};

struct AnimLayerDef {
    std::string name = "Base Layer";
    float weight = 1;
    int defaultState = 0;
    std::vector<AnimStateDef> states;
    std::vector<AnimTransition> transitions;  // state transitions, referenced by the states
    std::vector<AnimTransition> anyState;
};

class AnimatorController : public Resource {
public:
    static const std::vector<std::string>& extensions();
    static std::shared_ptr<AnimatorController> loadFromFile(const std::filesystem::path& file);
    static std::shared_ptr<AnimatorController> fromJson(const Json& j, const std::string& context);

    std::vector<AnimParamDef> parameters;
    std::vector<AnimLayerDef> layers;

    int findParameter(int hash) const;         // -1 when none
    int findState(int layer, int hash) const;  // by short name or full path hash; -1 when none
};

}  // namespace eng
