/*
 * Registers the component with the engine; it overrides no engine callback.
 */
#include "game/scenes/PlayAnimClip.h"

ENG_REGISTER_COMPONENT(PlayAnimClip);
