/*
 * Sizes an answer area's rectangle to the gap its tile fills, while the collider keeps the extent
 * it had before.
 */
#include "game/games/roadfinding/QuizBox.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/games/roadfinding/TilePuzzle.h"

ENG_REGISTER_COMPONENT(QuizBox);

eng::Vec2 QuizBox::SizeFor(const kit::Piece& piece) const {
    const auto* tile = dynamic_cast<const TilePuzzle*>(&piece);
    const eng::SceneObject* mine = object()->parent();
    const eng::SceneObject* its = tile ? tile->object()->parent() : nullptr;
    if (!mine || !its || std::abs(mine->lossyScale().x) < 1e-6f) return Place::SizeFor(piece);
    // Converts the tile's placed size into units of this box's parent: a rect 2 wide, correctScale
    // 50 and equal parent scales give 100.
    const float scale = tile->correctScale * its->lossyScale().x / mine->lossyScale().x;
    return tile->object()->rectSize() * scale;
}

void QuizBox::SetTile(const kit::Piece& tile) {
    // Must come before the resize below: a collider still sized from the rect would grow with it.
    if (auto* area = object()->getComponent<eng::BoxCollider2D>(); area && area->autoSizeFromRect) {
        area->offset = area->localCenter();
        area->size = area->localSize();
        area->autoSizeFromRect = false;
    }
    const eng::Vec3 scale = object()->localScale();
    if (std::abs(scale.x) < 1e-6f || std::abs(scale.y) < 1e-6f) return;
    const eng::Vec2 size = SizeFor(tile), now = object()->rectSize();
    // Adds only the difference, so a repeated call changes nothing: size 100, scale 2 and now 30
    // add 20.
    object()->rect().sizeDelta += eng::Vec2{size.x / std::abs(scale.x) - now.x, size.y / std::abs(scale.y) - now.y};
}

void QuizBox::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("idx", idx);
}
