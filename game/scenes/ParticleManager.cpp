#include "game/scenes/ParticleManager.h"

#include "game/playaids/PlayAids.h"

ENG_REGISTER_COMPONENT(ParticleManager);

void ParticleManager::awake() {
    // The root wakes before its children, so the bursts are calmed before they first play.
    if (game::parents::PlayAids::CalmMotion()) game::parents::PlayAids::CalmBursts(object());
}
