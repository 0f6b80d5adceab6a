#pragma once
// Saves and restores an animation state machine (the Animator on the same object) so that an
// object hidden and shown again continues where it was: per layer the current state and its
// normalized time, and the values of the parameters listed in `parameter`.
//
// Restore runs each time the object becomes active. A ResumeAnim that was never saved restarts
// each layer's current state at time 0 (its records start zeroed; hash 0 means "the current
// state").
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "game/scenes/AnimParameter.h"

namespace eng {
class Animator;
}

struct LayerInfo {
    int nameHash = 0;  // full path hash of the layer's state
    float time = 0;    // its normalized time
};

class ResumeAnim : public eng::Component {
    ENG_COMPONENT(ResumeAnim)
public:
    using Value = std::variant<bool, float, int>;

    eng::Animator* anim = nullptr;
    std::vector<LayerInfo> layerInfo;
    // One slot per entry of parameter->parameterInfos once saved; empty slots hold nothing.
    std::optional<std::vector<std::optional<Value>>> parameters;
    std::shared_ptr<AnimParameter> parameter;

    void reflect(eng::Fields& f) override;
    void awake() override;
    void onEnable() override;

    void Save();
    void Restore();
    // Despite its name it saves: Save() on every active ResumeAnim on target and below it.
    static void RestoreAnim(eng::SceneObject* target);
};
