#pragma once
// Rows and columns of UI children, arranged in the Layout phase of every frame while the group is
// enabled. A switched-off group (component disabled) leaves its children where they are; switched
// on again, it arranges them at the next Layout phase.
//
// Children taken: active, with a UI rectangle, without LayoutElement.ignoreLayout, in child order
// (reversed with reverseArrangement). The group gives each child point anchors at the group's
// top-left corner and places it by its anchored position, so a child keeps its place if the group
// is switched off and the parent later resizes.
// Along the main axis children follow each other with `spacing` inside the padding; the block is
// placed by childAlignment when it is smaller (or larger) than the room. Across, each child is
// placed by childAlignment.
// Sizes: with childControlWidth/Height the group sets the child's size on that axis to its
// preferred size (LayoutElement, a nested group, text or picture; else its current size), plus a
// share of the leftover room by flexible weight (LayoutElement.flexible*, else 1 with
// childForceExpand*, else 0), or shrunk in proportion when they do not fit; across, forceExpand
// fills the room. Without control the child keeps its size and childForceExpand* has no effect.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/TextAnchor.h"

namespace eng {

class LayoutGroup : public Component {
public:
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = false, childForceExpandHeight = false;
    bool reverseArrangement = false;

    // "padding": [left, right, top, bottom]; "childAlignment": "MiddleCenter" and so on.
    void reflect(Fields& f) override;

    virtual bool isVertical() const = 0;
    // Arranges the children now (the Layout phase calls this; tests may too).
    void arrange();
    // Size that holds every child with padding and spacing (canvas units).
    Vec2 preferredSize() const;
    std::vector<SceneObject*> layoutChildren() const;
};

class HorizontalLayoutGroup : public LayoutGroup {
    ENG_COMPONENT(HorizontalLayoutGroup)
public:
    bool isVertical() const override { return false; }
};

class VerticalLayoutGroup : public LayoutGroup {
    ENG_COMPONENT(VerticalLayoutGroup)
public:
    bool isVertical() const override { return true; }
};

}  // namespace eng
