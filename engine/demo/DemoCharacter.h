#pragma once
// Demo content for the engine's own demo scenes: an animated character (template
// "Prefabs/demo/Character") and a stand-in for pictures that the asset build has not produced.
#include <string>

#include "engine/core/Component.h"

namespace eng {

class Animator;

// Plays the character's states. play("idle" | "jump" | "spin") fires the trigger of that name on
// the character's Animator (its own, else the first one below it); jump and spin return to idle by
// themselves. Unknown names are logged by the Animator and change nothing.
class DemoCharacter : public Component {
    ENG_COMPONENT(DemoCharacter)
public:
    Animator* animator = nullptr;

    void reflect(Fields& f) override;
    void awake() override;
    void play(const std::string& state);
    // The state shown now ("idle", "jump", "spin"), "" without an animator.
    std::string currentState() const;
};

// On an object with a SpriteRenderer: when the renderer has no picture at awake (the generated
// tree was not built), gives it a flat picture of `size` pixels in `color`, a rectangle or, with
// `round`, an ellipse. A picture that loaded is left alone.
class DemoPictureFallback : public Component {
    ENG_COMPONENT(DemoPictureFallback)
public:
    Vec2 size{100, 100};
    Color color = Color::white();
    bool round = false;

    void reflect(Fields& f) override;
    void awake() override;
};

}  // namespace eng
