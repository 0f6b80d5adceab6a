#pragma once
// The praise overlay shown when a puzzle is finished. Child 0 is its background; children 1 and 2
// are the two praise variants. Each time the object becomes active one variant is drawn with
// equal chance (eng::Random) and shown with its own sound; the other is hidden.
//
// The variants' pictures and the two sounds are taken in the contents language (the scene names
// the unlocalized paths; "res-<code>" folders beside them hold the localized ones) the first time
// the overlay is shown.
#include <memory>

#include "engine/core/Component.h"

namespace eng {
class AudioClip;
}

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

private:
    void localize();
    int shown_ = 0;
};
