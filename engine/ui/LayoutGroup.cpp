/*
 * Measures and places the children of a layout group in a row or a column. preferredSize() and
 * arrange() both take their children from layoutChildren() and their settings from axesOf(), which
 * maps width and height to a main and a cross axis so that the same arithmetic serves both
 * directions. arrange() overwrites each child's anchors, size and position. Where the group does
 * not control a size, the child's current one is used as input.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/ui/LayoutElement.h"
#include "engine/ui/UiLayout.h"

namespace eng {

ENG_REGISTER_COMPONENT(HorizontalLayoutGroup);
ENG_REGISTER_COMPONENT(VerticalLayoutGroup);

void LayoutGroup::reflect(Fields& f) {
    Component::reflect(f);
    // Padding has two forms, one list and four single fields. The single fields are read after the
    // list, so they win when both are given; a list without exactly four values is ignored.
    std::vector<float> padding{paddingLeft, paddingRight, paddingTop, paddingBottom};
    f.field("padding", padding);
    if (f.mode() == Fields::Mode::Read && padding.size() == 4) {
        paddingLeft = padding[0];
        paddingRight = padding[1];
        paddingTop = padding[2];
        paddingBottom = padding[3];
    }
    f.field("paddingLeft", paddingLeft).field("paddingRight", paddingRight);
    f.field("paddingTop", paddingTop).field("paddingBottom", paddingBottom);
    f.field("spacing", spacing);
    std::string align = textAnchorName(childAlignment);
    f.field("childAlignment", align);
    if (f.mode() == Fields::Mode::Read) childAlignment = parseTextAnchor(align, childAlignment);
    f.field("childControlWidth", childControlWidth).field("childControlHeight", childControlHeight);
    f.field("childForceExpandWidth", childForceExpandWidth).field("childForceExpandHeight", childForceExpandHeight);
    f.field("reverseArrangement", reverseArrangement);
}

std::vector<SceneObject*> LayoutGroup::layoutChildren() const {
    std::vector<SceneObject*> out;
    for (auto* c : object()->children()) {
        if (!c->activeSelf() || c->isDestroyed() || !c->hasRect()) continue;
        // A disabled LayoutElement does not take its child out of the layout.
        if (auto* le = c->getComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout) continue;
        out.push_back(c);
    }
    if (reverseArrangement) std::reverse(out.begin(), out.end());
    return out;
}

namespace {
// Main is the direction in which children follow one another, cross the one at right angles to it.
struct Axes {
    bool vertical;
    float padMainStart, padMainEnd, padCrossStart, padCrossEnd;
    bool controlMain, controlCross, expandMain, expandCross;
};

Axes axesOf(const LayoutGroup& g) {
    bool v = g.isVertical();
    // The initialisers are positional and must follow the field order of Axes in both branches.
    return v ? Axes{true,
                    g.paddingTop,
                    g.paddingBottom,
                    g.paddingLeft,
                    g.paddingRight,
                    g.childControlHeight,
                    g.childControlWidth,
                    g.childForceExpandHeight,
                    g.childForceExpandWidth}
             : Axes{false,
                    g.paddingLeft,
                    g.paddingRight,
                    g.paddingTop,
                    g.paddingBottom,
                    g.childControlWidth,
                    g.childControlHeight,
                    g.childForceExpandWidth,
                    g.childForceExpandHeight};
}

float along(Vec2 v, bool vertical) { return vertical ? v.y : v.x; }
float across(Vec2 v, bool vertical) { return vertical ? v.x : v.y; }

float flexibleOf(const SceneObject* kid, bool vertical, bool forceExpand) {
    if (auto* le = kid->getComponent<LayoutElement>(); le && le->enabled()) {
        float f = vertical ? le->flexibleHeight : le->flexibleWidth;
        // A set value wins over forceExpand, so a flexible size of 0 keeps a child from growing.
        if (f >= 0) return f;
    }
    return forceExpand ? 1.0f : 0.0f;
}

// Keeps a NaN, infinite or negative size of one child from spoiling the sums for the others.
float safe(float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; }
}  // namespace

Vec2 LayoutGroup::preferredSize() const {
    Axes a = axesOf(*this);
    auto kids = layoutChildren();
    float main = a.padMainStart + a.padMainEnd, cross = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        Vec2 cur = kids[i]->rectSize();
        Vec2 pref = (a.controlMain || a.controlCross) ? UiLayout::preferredSize(kids[i]) : cur;
        main += safe(a.controlMain ? along(pref, a.vertical) : along(cur, a.vertical));
        cross = std::max(cross, safe(a.controlCross ? across(pref, a.vertical) : across(cur, a.vertical)));
        // Spacing goes between children only: three children add two gaps.
        if (i > 0) main += spacing;
    }
    cross += a.padCrossStart + a.padCrossEnd;
    return a.vertical ? Vec2{cross, main} : Vec2{main, cross};
}

void LayoutGroup::arrange() {
    Axes a = axesOf(*this);
    auto kids = layoutChildren();
    if (kids.empty()) return;
    Vec2 size = object()->rectSize();
    // Negative when the padding is larger than the rectangle; the shrinking step below clamps its
    // room to 0 for that reason.
    float roomMain = along(size, a.vertical) - a.padMainStart - a.padMainEnd;
    float roomCross = across(size, a.vertical) - a.padCrossStart - a.padCrossEnd;
    Vec2 align = anchorFractions(childAlignment);  // x: 0 left .. 1 right, y: 0 top .. 1 bottom
    float alignMain = a.vertical ? align.y : align.x, alignCross = a.vertical ? align.x : align.y;

    std::vector<float> m(kids.size()), c(kids.size()), flex(kids.size());
    float total = 0, totalFlex = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        Vec2 cur = kids[i]->rectSize();
        Vec2 pref = (a.controlMain || a.controlCross) ? UiLayout::preferredSize(kids[i]) : cur;
        m[i] = safe(a.controlMain ? along(pref, a.vertical) : along(cur, a.vertical));
        // A controlled child fills the cross room when expansion is on; otherwise it gets its
        // preferred size, even if that is larger than the room.
        c[i] = safe(a.controlCross ? (a.expandCross ? roomCross : across(pref, a.vertical)) : across(cur, a.vertical));
        // Only controlled sizes may grow; with all shares at 0 the growing step is skipped, which
        // also avoids dividing by 0.
        flex[i] = a.controlMain ? flexibleOf(kids[i], a.vertical, a.expandMain) : 0.0f;
        total += m[i] + (i > 0 ? spacing : 0.0f);
        totalFlex += flex[i];
    }
    if (totalFlex > 0 && total < roomMain) {
        // Room 300 with sizes 50 and 100 and spacing 10 leaves 140 extra. Shares of 1 and 3 add 35
        // and 105, giving 85 and 205, which with the gap fill the 300.
        float extra = roomMain - total;
        for (size_t i = 0; i < kids.size(); ++i) m[i] += extra * flex[i] / totalFlex;
        total = roomMain;
    } else if (a.controlMain && total > roomMain) {
        // Sizes the group controls shrink in proportion to fit its room.
        float spaces = spacing * static_cast<float>(kids.size() - 1);
        // Gaps keep their size and only the children shrink. With sizes summing to 200, gaps of 20
        // and room 170, each size is scaled by 150 / 200 = 0.75.
        float sum = total - spaces, room = std::max(0.0f, roomMain - spaces);
        if (sum > 0)
            for (auto& v : m) v *= room / sum;
        total = room + spaces;
    }
    // Places the leftover room before the children: none, half or all of it for an alignment of 0,
    // 0.5 or 1. When uncontrolled sizes overflow, the leftover is negative and centred children
    // stick out at both ends.
    float offset = a.padMainStart + (roomMain - total) * alignMain;
    for (size_t i = 0; i < kids.size(); ++i) {
        float crossOff = a.padCrossStart + (roomCross - c[i]) * alignCross;
        float x = a.vertical ? crossOff : offset, yTop = a.vertical ? offset : crossOff;
        float w = a.vertical ? c[i] : m[i], h = a.vertical ? m[i] : c[i];
        RectData& r = kids[i]->rect();
        // Both anchors sit on the parent's top left corner, so sizeDelta is the child's full size
        // and does not depend on the parent's.
        r.anchorMin = r.anchorMax = {0, 1};
        r.sizeDelta = {w, h};
        // The position is that of the child's pivot, and y is negated because offsets count down
        // from the top. With yTop 10, h 40 and pivot.y 0.5, y becomes -30.
        r.anchoredPosition = {x + r.pivot.x * w, -(yTop + (1 - r.pivot.y) * h)};
        offset += m[i] + spacing;
    }
}

}  // namespace eng
