/*
 * Stateless contact query that answers false when either collider is missing.
 */
#include "game/games/common/DropMatch.h"

#include "engine/physics/Collider2D.h"

bool DropMatch::Overlaps(const eng::Collider2D* piece, const eng::Collider2D* area) {
    return piece && area && piece->isTouching(area);
}
