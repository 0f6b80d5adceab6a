#pragma once
// Demo: swims its object back and forth between two points with a routine (world units, seconds).
#include "engine/core/Component.h"

namespace eng {

class DemoMover : public Component {
    ENG_COMPONENT(DemoMover)
public:
    Vec3 from{-3, 0, 0};
    Vec3 to{3, 0, 0};
    float seconds = 2;  // one way
    bool flip = true;   // turn the picture to face where it swims

    void reflect(Fields& f) override;
    void start() override;

private:
    Routine swim();
};

}  // namespace eng
