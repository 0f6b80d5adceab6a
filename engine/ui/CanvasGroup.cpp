/*
 * Folds a group's alpha and input switches into the draw layer inherited from above, and
 * separately answers whether an object may be interacted with by walking up its parents.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/render/DrawList.h"

namespace eng {

ENG_REGISTER_COMPONENT(CanvasGroup);

void CanvasGroup::reflect(Fields& f) {
    Component::reflect(f);
    f.field("alpha", alpha).field("interactable", interactable).field("blocksRaycasts", blocksRaycasts);
    f.field("ignoreParentGroups", ignoreParentGroups);
}

bool CanvasGroup::pushDrawLayer(DrawLayer& layer) {
    // A NaN or infinite alpha counts as 1. Combined, 0.5 inside a layer at 0.5 gives 0.25.
    float a = clamp01(std::isfinite(alpha) ? alpha : 1.0f);
    if (ignoreParentGroups) {
        layer.alpha = a;
        layer.interactable = interactable;
        layer.blocksRaycasts = blocksRaycasts;
    } else {
        layer.alpha *= a;
        layer.interactable = layer.interactable && interactable;
        layer.blocksRaycasts = layer.blocksRaycasts && blocksRaycasts;
    }
    return true;
}

bool CanvasGroup::groupsAllowInteraction(const SceneObject* obj) {
    for (const SceneObject* o = obj; o; o = o->parent()) {
        auto* g = o->getComponent<CanvasGroup>();  // one group per object counts
        if (!g || !g->enabled()) continue;
        if (!g->interactable) return false;
        // Ends the walk, so groups higher up no longer matter; a disabled group was skipped before
        // reaching this.
        if (g->ignoreParentGroups) return true;
    }
    return true;
}

}  // namespace eng
