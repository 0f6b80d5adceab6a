#pragma once
// The drop test of a held piece against its answer area, kept from the trigger
// contacts: the match is set when the piece enters its own area and cleared by
// any leave. A piece released while it still overlaps its own area after it
// touched and left another one counts only if its own area was entered after
// that last leave; callers that need the stricter "overlaps now" answer ask
// Overlaps as well.
namespace eng {
class Collider2D;
}

class DropMatch {
public:
    bool matched = false;

    void Enter(bool ownArea) {
        if (ownArea) matched = true;
    }
    void Leave() { matched = false; }
    void Clear() { matched = false; }

    // Whether the two shapes were in contact at the last contact step (null:
    // false).
    static bool Overlaps(const eng::Collider2D* piece, const eng::Collider2D* area);
};
