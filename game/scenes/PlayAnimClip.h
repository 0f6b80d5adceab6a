#pragma once
// Marks an object whose animation clip is played by its Animator; it has no behaviour of its own.
#include "engine/core/Component.h"

class PlayAnimClip : public eng::Component {
    ENG_COMPONENT(PlayAnimClip)
};
