#pragma once
// The parents' play aids as the puzzles meet them, in one layer between the parents' settings and
// every puzzle on the kit. A puzzle never reads a switch itself:
//
//   | aid           | how a puzzle takes part                                                  |
//   |---------------|--------------------------------------------------------------------------|
//   | tap to place  | nothing: the layer hands the switch and the picked piece's glow to the   |
//   |               | touch framework (KVBaseFramework::tapPlacing) when the program starts    |
//   | helping hand  | a piece keeps a kit::HelpingHand: Picked at a pick, Missed at a drop that |
//   |               | did not place it; Reach() grows its catch, Helps() says to mark its place |
//   | left hand     | the game overrides kit::Game::MirrorForLeftHand and calls kit::BoardBuilt |
//   |               | once its board stands; the layer has it mirrored when the switch is on    |
//   | calm motion   | bursts calm themselves where they start; a puzzle's own moving effect     |
//   |               | asks kit::CalmMotion() for its gentle version                             |
//
// Off, every aid leaves the game exactly as it plays without it.
#include "engine/core/Component.h"

namespace kit {

class Game;

// The helping hand of one piece: counts the drops carried away from where the piece was picked
// that did not place it (this game), and says how much its catch grows.
class HelpingHand {
public:
    void Picked(eng::Vec3 at) { pickedAt_ = at; }
    // A drop at `at` that did not place the piece: a miss when carried further than `away` from
    // the pick (a put-back in place is none).
    void Missed(eng::Vec3 at, float away);
    void Reset() { misses_ = 0; }
    int Misses() const { return misses_; }
    eng::Vec3 PickedAt() const { return pickedAt_; }
    // The factor the piece's snap distance or catch area is multiplied by: 1 unless the helping
    // hand is on and enough misses were made.
    float Reach() const;
    // Whether the helping hand marks the piece's place now.
    bool Helps() const;
    // The misses from which it helps.
    static int HelpsFrom();

private:
    eng::Vec3 pickedAt_{};
    int misses_ = 0;
};

// Once a game's board stands: mirrors it for a left hand when the switch is on.
void BoardBuilt(Game& game);
// For a game's MirrorForLeftHand: a UI rectangle mirrored across its parent's vertical centre line
// (anchors, pivot and position change sides); null is ignored.
void MirrorX(eng::SceneObject* o);

// The helping hand's and tap to place's soft glow: around `target` (following it, drawn behind
// it) or, without a target, a free glow under `parent` that its owner places and sizes. Null
// without a parent. Destroy the object to take it away.
eng::SceneObject* Glow(eng::SceneObject* target, eng::SceneObject* parent = nullptr);
// Whether the moving effects play their calm versions.
bool CalmMotion();

}  // namespace kit
