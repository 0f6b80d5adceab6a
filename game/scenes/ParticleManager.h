#pragma once
// Marks the root of a particle effect template. With calm motion (a parents' choice) it turns the
// effect's bursts into gentle fades where they start before they play.
#include "engine/core/Component.h"

class ParticleManager : public eng::Component {
    ENG_COMPONENT(ParticleManager)
public:
    void awake() override;
};
