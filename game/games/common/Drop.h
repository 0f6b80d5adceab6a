#pragma once
// The drop: when and how a released piece is judged, and the way home of a piece that was let go
// in the wrong place. Every puzzle judges with these; only the motion home and its timing differ,
// as each game's own table says.
//
// A drop is judged against the piece's own place from the contacts of the engine's contact step:
//   | rule                | over its place means                                           |
//   |---------------------|----------------------------------------------------------------|
//   | OverlapsAtRelease   | in contact with its own place at the last step before release: |
//   |                     | entered after the last leave of any place (road tiles)         |
//   | TouchedWhileHeld    | touched its own place at any step while held (hiders)          |
//   | OverlapsAfterRelease| in contact at the release frame's own step: the verdict comes  |
//   |                     | one frame after release (object parts, stickers)               |
// A piece that snaps in while it is still held (the jigsaw) is placed by its own distance rule and
// judged only when it is let go unplaced.
//
// A tap is not a drop: a touch that ends where it began (within the touch framework's tap slop)
// puts the piece back quietly, with no "wrong" sound or animation and no miss counted.
#include <memory>

#include "engine/core/Component.h"
#include "game/games/common/Pieces.h"

namespace kit {

enum class DropRule { OverlapsAtRelease, TouchedWhileHeld, OverlapsAfterRelease };

class DropJudge {
public:
    explicit DropJudge(DropRule rule = DropRule::OverlapsAtRelease) : rule_(rule) {}

    // A pick: forgets the last drop's contacts.
    void Begin() {
        over_ = false;
        held_ = true;
    }
    // A contact step found the piece entering or staying on a place; `own` when it is the piece's
    // own open place. The after-release rule counts only the contacts of a released piece (its
    // release frame's step); the others only those of a held one.
    void Contact(bool own) {
        if (own && held_ != (rule_ == DropRule::OverlapsAfterRelease)) over_ = true;
    }
    // The piece left a place (any place: a piece over two places is over neither).
    void Leave() {
        if (rule_ == DropRule::OverlapsAtRelease) over_ = false;
    }
    // The release; true when, by this rule, the piece is over its own place now. For the
    // after-release rule the answer is final only after the release frame's contact step (see
    // AfterContactStep).
    bool Release() {
        held_ = false;
        return over_;
    }
    bool Over() const { return over_; }
    bool Held() const { return held_; }
    DropRule Rule() const { return rule_; }

private:
    DropRule rule_;
    bool over_ = false;
    bool held_ = false;
};

// Whether the touch now ending is a tap (began and ended within the tap slop, carried no piece
// picked by a tap before); false for a pick and release made by code (kit::Release).
bool ReleaseIsTap();
// What the release now happening comes to: a tap, else right when the piece is over its place.
Verdict ReleaseVerdict(bool over);

// Waits until the contact step of the frame this is called in has run: the frame count has moved
// on. (A routine started in an update may resume in that same frame, before the contact step.)
eng::Routine AfterContactStep();

// The way home of a piece let go in the wrong place, to its rest pose (local units of `parent`).
enum class HomeMotion {
    Jump,  // at once
    Fly,   // position and scale ease out over the seconds and end exactly on the rest pose
    Glide  // a straight move at constant speed for the seconds, not snapped at the end
};
struct RestPose {
    eng::Vec3 position{};
    float scale = 1;
    float rotation = 0;
    bool keepScale = false;              // Glide: the scale stays as it is
    bool keepRotation = true;            // Fly and Glide turn nothing unless told
    eng::SceneObject* parent = nullptr;  // put back under this parent first (null: stays)
    int siblingIndex = -1;               // at this place among its siblings (-1: stays)
};
// Puts `piece` back. Jump is done before the call returns; Fly and Glide return a routine to run
// on a component of the piece (keep its handle: a piece picked up again stops its way home).
void JumpHome(eng::SceneObject* piece, const RestPose& rest);
eng::Routine GoHome(eng::SceneObject* piece, RestPose rest, HomeMotion motion, float seconds);

}  // namespace kit
