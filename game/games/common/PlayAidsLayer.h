#pragma once
// The parents' play aids as the puzzles meet them, in one layer between the parents' settings and
// every puzzle on the kit. A puzzle never reads a switch itself:
//
//   | aid           | how a puzzle takes part                                                  |
//   |---------------|--------------------------------------------------------------------------|
//   | tap to place  | nothing: the layer hands the switch and the picked piece's glow to the   |
//   |               | touch framework (KVBaseFramework::tapPlacing) when the program starts    |
//   | helping hand  | nothing to be marked when stuck (kit::HelpMarks). A piece that keeps a   |
//   |               | kit::HelpingHand (Picked at a pick, Missed at a drop that did not place  |
//   |               | it) answers it in Piece::Hand(): Reach() grows its catch, and from the   |
//   |               | third miss the layer marks its place too                                 |
//   | left hand     | the game overrides kit::Game::MirrorForLeftHand and calls kit::BoardBuilt |
//   |               | once its board stands; the layer has it mirrored when the switch is on    |
//   | calm motion   | bursts calm themselves where they start; a puzzle's own moving effect     |
//   |               | asks kit::CalmMotion() for its gentle version                             |
//
// Off, every aid leaves the game exactly as it plays without it.
#include <vector>

#include "engine/core/Component.h"
#include "game/games/common/Pieces.h"

namespace kit {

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

// A piece that counts its misses (every puzzle's pieces): Picked at its pick, Missed at a drop
// carried away that did not place it. It reports them in Hand(), so its place is marked from the
// third; the jigsaw's pieces and the stickers also grow their catch by hand_.Reach().
class MissCountingPiece : public Piece {
public:
    const HelpingHand* Hand() const override { return &hand_; }
    // Drops carried away that did not place the piece, this game.
    int Misses() const { return hand_.Misses(); }

protected:
    HelpingHand hand_;  // its misses, from where the current touch lifted it
};
// How far (world units) a drop must be carried from its pick to be a miss: a put-back is none.
inline constexpr float kMissAway = 0.7f;

// The helping hand's marks, one mechanism for every puzzle on the kit, written against its pieces
// and places alone. With the switch on, each frame:
//   | when                                       | marked                           | until            |
//   |--------------------------------------------|----------------------------------|------------------|
//   | stuck: no touch, key, button or held piece | the right place of the piece     | any touch, key   |
//   | for the game's HelpAfterIdle() seconds     | picked by a tap, else of the     | or button; the   |
//   | while pieces can be picked and the game is | first piece that can be picked   | wait starts anew |
//   | not locked                                 | (hierarchy order)                |                  |
//   | a piece's HelpingHand helps (third miss)   | that piece's right place         | it is placed     |
// A mark is a soft glow the piece's size at the point where the piece goes (Place::PointFor),
// drawn just behind the place among its siblings, so above the board and below the pieces. Off,
// nothing is marked and no piece or place is looked at.
class HelpMarks {
public:
    // Once per engine (the program's start-up; kit::BoardBuilt does it too, for scenes run alone).
    static void Install();
    // The pieces whose places are marked now, and the mark of one (null: none).
    static std::vector<Piece*> Marked();
    static eng::SceneObject* MarkOf(const Piece& piece);
    // The seconds the child has done nothing so far (0 while acting or with the switch off).
    static float IdleSeconds();
};

// Once a game's board stands: mirrors it for a left hand when the switch is on, and makes sure the
// helping hand watches.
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
