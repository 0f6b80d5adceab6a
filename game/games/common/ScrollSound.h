#pragma once
// The one-scroll-sound-per-drag rule of the scrolling strips and lists: once a
// drag has carried its content more than kDistance units away from where the
// drag began, one sound plays, chosen by the direction; no further sound plays
// until the drag ends and the next one begins.
#include <memory>

namespace eng {
class AudioClip;
}

class ScrollSound {
public:
    using Clip = std::shared_ptr<eng::AudioClip>;
    static constexpr float kDistance = 50;

    // The content is at `now` (the coordinate the strip scrolls along) and was at
    // `begin` when the drag began. Plays `towardsLarger` when now - begin >
    // kDistance, `towardsSmaller` when it is below -kDistance, and clears
    // `armed`; does nothing while `armed` is false. Returns the clip played (null
    // when none). The owner sets `armed` again when the drag ends.
    static const Clip* Drag(float begin, float now, bool& armed, const Clip& towardsLarger, const Clip& towardsSmaller);
};
