#pragma once
// A 2D body: data that decides which shapes produce trigger contacts. The engine applies no forces
// and moves nothing; game code places objects itself.
//
// Shapes on the body's object and on its descendants (down to the next object with its own body)
// are attached to it. A trigger contact needs at least one of the two shapes attached to a moving
// body: enabled, simulated, and Dynamic or Kinematic. Static bodies count as no body. A body that
// is not simulated also takes its shapes out of point picks.
#include "engine/core/Component.h"

namespace eng {

enum class BodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

class Rigidbody2D : public Component {
    ENG_COMPONENT(Rigidbody2D)
public:
    BodyType2D bodyType = BodyType2D::Kinematic;  // files: 0 dynamic, 1 kinematic, 2 static
    bool simulated = true;
    float gravityScale = 0;  // kept for scene data; no gravity is applied

    void reflect(Fields& f) override;
    // Enabled, simulated and not static.
    bool movesShapes() const;
    bool isKinematic() const { return bodyType == BodyType2D::Kinematic; }
    void setKinematic(bool kinematic) { bodyType = kinematic ? BodyType2D::Kinematic : BodyType2D::Dynamic; }
};

}  // namespace eng
