#pragma once
// Places the children of a UI object on a circle: child i (from 0) at the angle
// offsetAngle + (360 / childCount, as an integer division) × i degrees, counterclockwise from the
// right, at `radius` parent units from the centre (its anchored position). Children without a UI
// rectangle are left alone.
//
// A layout controller: the horizontal step does nothing, the vertical step arranges. Both run when
// the component becomes enabled and in every late update, so the circle is in place before the
// frame's layout pass and drawing.
#include "engine/core/Component.h"

class RingCommand : public eng::Component {
    ENG_COMPONENT(RingCommand)
public:
    float radius = 100;
    float offsetAngle = 0;

    void reflect(eng::Fields& f) override;
    void onEnable() override;
    void lateUpdate() override;

    void SetLayoutHorizontal() {}
    void SetLayoutVertical() { Arrange(); }
    void Arrange();
};
