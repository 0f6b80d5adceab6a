/*
 * Plays one of two clips once a drag has moved far enough, picking by its direction; exactly 50
 * units either way is silent.
 */
#include "game/games/common/ScrollSound.h"

#include "game/games/common/Frame.h"

const ScrollSound::Clip* ScrollSound::Drag(float begin, float now, bool& armed, const Clip& towardsLarger,
                                           const Clip& towardsSmaller) {
    float d = now - begin;
    const Clip* clip = d > kDistance ? &towardsLarger : d < -kDistance ? &towardsSmaller : nullptr;
    if (!clip || !armed) return nullptr;
    kit::Play(*clip);
    armed = false;
    return clip;
}
