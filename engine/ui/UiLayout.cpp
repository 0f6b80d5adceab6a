/*
 * Sizes and then arranges a UI subtree in two recursive walks over the same objects. fitSizes
 * writes rectangle sizes on the way back up, so a parent's fitter runs after those of its
 * descendants; arrangeGroups then runs the enabled groups on the way down, with the sizes settled.
 * Both walks return at an inactive or destroyed object, which leaves out its whole subtree, while
 * an object without a rectangle is passed over and its children are still visited.
 */
#include "engine/ui/UiLayout.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {

// The first enabled group in component order. Null covers both "no group" and "all switched off";
// fitSizes has to tell these two apart itself.
LayoutGroup* enabledGroup(const SceneObject* o) {
    for (auto* g : o->getComponents<LayoutGroup>())
        if (g->enabled()) return g;
    return nullptr;
}

void fitSizes(SceneObject* o) {
    if (!o->activeSelf() || o->isDestroyed()) return;
    for (auto* k : o->children()) fitSizes(k);
    if (!o->hasRect()) return;
    for (auto* f : o->getComponents<ContentSizeFitter>()) {
        if (!f->enabled()) continue;
        bool hasGroup = !o->getComponents<LayoutGroup>().empty();
        if (hasGroup && !enabledGroup(o)) continue;  // a switched-off group keeps its content's size
        Vec2 pref = UiLayout::preferredSize(o);
        Vec2 size = o->rectSize();
        if (f->horizontalFit == FitMode::PreferredSize) size.x = pref.x;
        if (f->verticalFit == FitMode::PreferredSize) size.y = pref.y;
        if (!(size == o->rectSize())) o->setRectSize(size);
    }
}

void arrangeGroups(SceneObject* o) {
    if (!o->activeSelf() || o->isDestroyed()) return;
    if (o->hasRect())
        if (LayoutGroup* g = enabledGroup(o)) g->arrange();
    for (auto* k : o->children()) arrangeGroups(k);
}

}  // namespace

void UiLayout::layoutTree(SceneObject* root) {
    if (!root) return;
    fitSizes(root);
    arrangeGroups(root);
}

Vec2 UiLayout::preferredSize(const SceneObject* obj) {
    Vec2 size = obj->rectSize();
    bool haveX = false, haveY = false;
    if (auto* le = obj->getComponent<LayoutElement>(); le && le->enabled()) {
        // Zero counts as a given value; a negative one leaves that axis to the content below. With
        // preferredWidth 120 and preferredHeight -1 on a 300x40 text, the result is 120x40.
        if (le->preferredWidth >= 0) size.x = le->preferredWidth, haveX = true;
        if (le->preferredHeight >= 0) size.y = le->preferredHeight, haveY = true;
    }
    if (haveX && haveY) return size;
    Vec2 own = obj->rectSize();
    bool found = false;
    if (LayoutGroup* g = enabledGroup(obj)) {
        own = g->preferredSize();
        found = true;
    }
    if (!found)
        if (auto* t = obj->getComponent<Text>(); t && t->enabled()) {
            own = {t->preferredWidth(), t->preferredHeight()};
            found = true;
        }
    // Negative insets count as zero: a slice of {8, 4, -2, 4} asks for 8x8.
    if (!found)
        if (auto* im = obj->getComponent<Image>(); im && im->enabled() && im->sprite) {
            // A nine-sliced picture stretches: it asks only for its insets.
            if (im->type == ImageType::Sliced && im->slice.size() == 4)
                own = {std::max(0.0f, im->slice[0]) + std::max(0.0f, im->slice[2]),
                       std::max(0.0f, im->slice[1]) + std::max(0.0f, im->slice[3])};
            else
                own = im->sprite->nativeSize();
        }
    if (!haveX) size.x = own.x;
    if (!haveY) size.y = own.y;
    return size;
}

}  // namespace eng
