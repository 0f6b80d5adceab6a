#pragma once
// Marks the root of a particle effect template; it has no behaviour of its own.
#include "engine/core/Component.h"

class ParticleManager : public eng::Component {
    ENG_COMPONENT(ParticleManager)
};
