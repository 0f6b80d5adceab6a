#pragma once
// Hides and shows an animated object without its animations starting over: before hiding, the
// state of every ResumeAnim below `target` is saved; each restores itself when shown again.
#include "engine/core/Component.h"

class ActiveDeactiveObject : public eng::Component {
    ENG_COMPONENT(ActiveDeactiveObject)
public:
    eng::SceneObject* target = nullptr;

    void reflect(eng::Fields& f) override;
    // false: save, then hide `target`; true: show it. Without a target nothing happens.
    void UpdateRegister(bool isTrue);
};
