#include "game/games/roadfinding/QuizBox.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "game/games/roadfinding/TilePuzzle.h"

ENG_REGISTER_COMPONENT(QuizBox);

eng::Vec2 QuizBox::SizeFor(const kit::Piece& piece) const {
    const auto* tile = dynamic_cast<const TilePuzzle*>(&piece);
    const eng::SceneObject* mine = object()->parent();
    const eng::SceneObject* its = tile ? tile->object()->parent() : nullptr;
    if (!mine || !its || std::abs(mine->lossyScale().x) < 1e-6f) return Place::SizeFor(piece);
    const float scale = tile->correctScale * its->lossyScale().x / mine->lossyScale().x;
    return tile->object()->rectSize() * scale;
}

void QuizBox::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("idx", idx);
}
