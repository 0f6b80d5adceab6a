#pragma once
// The ending every puzzle plays once its last piece is placed, as nested routines of the game's
// manager.
//
// WaitForEnd(anim, most): until the state playing in layer 0 of `anim` has run to its end
// (normalised time >= 1), at most `most` seconds; at once without an animator. So a character
// that is missing, or whose ending never ends, cannot hold the game.
//
// Praise(steps):
//   | time  | 0                 | before                     | before + praiseSeconds      |
//   | shows | blocker (if any)  | praise, blocker hidden     | praise hidden if hidePraise |
//
// The caller moves on to the next theme when Praise ends. Run both on the manager: they stop
// with its object. onFinished's handlers are called as Praise ends: a puzzle has been played to
// its end (the play-time limit, on a floor above the puzzles, listens for that moment).
#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"

namespace eng {
class Animator;
class SceneObject;
}  // namespace eng

struct PuzzleEndingSteps {
    eng::SceneObject* blocker = nullptr;  // full-screen touch blocker of the first part, or null
    float before = 0;                     // seconds from the start to the praise
    eng::SceneObject* praise = nullptr;   // the praise overlay (PraiseMotion), or null
    float praiseSeconds = 4;
    bool hidePraise = true;
};

class PuzzleEnding {
public:
    static constexpr float kMostWait = 4;
    static eng::Routine WaitForEnd(eng::Animator* anim, float most = kMostWait);
    static eng::Routine Praise(PuzzleEndingSteps steps);
    static inline eng::UiEvent<> onFinished;
};
