#pragma once
// The praise overlay shown when a puzzle is finished. Child 0 is its background; children 1 and 2
// are the two praise variants. Each time the object becomes active one variant is drawn with
// equal chance (eng::Random) and shown with its own sound; the other is hidden.
//
// The variants' pictures and the two sounds are taken in the contents language (the scene names
// the unlocalized paths; "res-<code>" folders beside them hold the localized ones) the first time
// the overlay is shown.
//
// With calm motion (a parents' choice) nothing pops, turns or bobs: the background's rays and the
// variant fade in over kCalmFade seconds and then hold still. The sound and the timing are the
// same.
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

#include "engine/core/Weak.h"

namespace eng {
class AudioClip;
class Image;
}  // namespace eng

class PraiseMotion : public eng::Component {
    ENG_COMPONENT(PraiseMotion)
public:
    std::shared_ptr<eng::AudioClip> endingClip1;
    std::shared_ptr<eng::AudioClip> endingClip2;

    void reflect(eng::Fields& f) override;
    void awake() override;
    void onEnable() override;

    // The variant shown by the last activation: 1 or 2 (0 before the first).
    int shownVariant() const { return shown_; }

    static constexpr float kCalmFade = 0.5f;

private:
    void localize();
    eng::Routine CalmFadeIn();
    int shown_ = 0;
    std::vector<std::pair<eng::Weak<eng::Image>, float>> alphas_;  // each picture's own opacity
};
