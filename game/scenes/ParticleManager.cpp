#include "game/scenes/ParticleManager.h"

ENG_REGISTER_COMPONENT(ParticleManager);
