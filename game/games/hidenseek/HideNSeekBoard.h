#pragma once
// The hiding-place board of the hide-and-seek game: its children are the six hiding places (one
// shown at a time) and its object carries the 2D trigger area that the characters are dragged onto.
#include <memory>

#include "engine/core/Component.h"
#include "game/games/common/Pieces.h"

namespace eng {
class Template;
}

// To the kit the one place of every character; it belongs to the one hiding there now.
class HideNSeekBoard : public eng::Component, public kit::Place {
    ENG_COMPONENT(HideNSeekBoard)
public:
    int boardIdx = 1;                            // the hiding place shown, 0-5 (set by the manager)
    std::shared_ptr<eng::Template> particleObj;  // the board's own find effect; may be empty

    void reflect(eng::Fields& f) override;
    std::shared_ptr<eng::Template> GetParticleChangeObj() const { return particleObj; }

    eng::SceneObject* PlaceObject() const override { return object(); }
};
