#pragma once
// Group transparency and input switches for an object and everything below it.
//   alpha          multiplied into every item drawn below (0..1)
//   interactable   false: selectables below ignore the pointer, and hits below deliver no events
//                  (the pointer is still caught: what lies underneath is not touched through it)
//   blocksRaycasts false: items below are invisible to hit tests (touches pass through)
// With ignoreParentGroups the group's values replace those of groups above instead of combining.
#include "engine/core/Component.h"

namespace eng {

class CanvasGroup : public Component {
    ENG_COMPONENT(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void reflect(Fields& f) override;
    bool pushDrawLayer(DrawLayer& layer) override;

    // Whether the groups above (and on) obj let it be interacted with now.
    static bool groupsAllowInteraction(const SceneObject* obj);
};

}  // namespace eng
