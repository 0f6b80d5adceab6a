#pragma once
// Pieces and places: what every puzzle's movable things and answer areas are to the rest of the
// game. A piece (a jigsaw piece, a road tile, a hiding character, an object part, a sticker) is a
// KVBaseInteractive that also implements kit::Piece; a place (a board, a quiz box, a target, a
// sticker target) is a component that implements kit::Place. The kit finds both in the current
// world by type, so a puzzle registers nothing: implementing the interface is enough.
//
// The questions a manager, the helping hand and keyboard or switch play ask:
//   | question                 | call                          |
//   |--------------------------|-------------------------------|
//   | what can be picked now?  | kit::Pickable()               |
//   | where may this go?       | kit::PlacesFor(piece)         |
//   | is this drop right?      | kit::IsRight(piece, place)    |
//   | where does it rest?      | piece.RestPoint()             |
//
// A piece reports to its game (kit::Game, the manager's narrow side) what happened to it.
//
// And a pick and a drop performed by code (keyboard, switch, tests), judged exactly like a
// finger's: kit::Pick calls the piece's touch begin, kit::MoveTo its touch moves with the pointer
// at the given point, kit::Release its touch end. A finger's release comes at least one contact
// step after its last move, so contacts are up to date when the piece judges the drop; code that
// moves and releases in one frame must let a frame pass in between, which kit::Carry does.
// Positions are world units of the piece's layer (what SceneObject::position() gives).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace eng {
class Collider2D;
}
namespace Kestrova::Util {
class KVBaseInteractive;
}

namespace kit {

class Piece;
class HelpingHand;

class Place {
public:
    // The object that stands for this place.
    virtual eng::SceneObject* PlaceObject() const = 0;
    // Whether the place still takes a piece (a filled or switched-off place does not).
    virtual bool PlaceOpen() const { return true; }
    // The point a piece is carried to when it is put on this place: by default the centre of the
    // place's trigger area, or its object's position without one. A board with a spot per piece
    // (the jigsaw) answers that piece's spot.
    virtual eng::Vec3 PointFor(const Piece& piece) const;
    // The size of what `piece` covers once put on this place, in the units of the place object's
    // parent: by default the place's own rectangle, or the piece's without one. A board with a spot
    // per piece answers the piece's size.
    virtual eng::Vec2 SizeFor(const Piece& piece) const;
    // The object the helping hand's mark of this place is drawn just behind, among its siblings:
    // the place itself by default; a place inside a group of alternatives (the jigsaw's layouts)
    // answers the group, so the mark stays out of it.
    virtual eng::SceneObject* MarkBehind() const { return PlaceObject(); }

    virtual ~Place() = default;
};

class Piece {
public:
    // The touch handlers of this piece (the object the touch framework drives).
    virtual Kestrova::Util::KVBaseInteractive* Interactive() = 0;
    const Kestrova::Util::KVBaseInteractive* Interactive() const { return const_cast<Piece*>(this)->Interactive(); }
    // Whether a touch may pick the piece up now: not placed, not in an intro or a way home, not
    // locked by the game, its pick shape on and its object shown.
    virtual bool CanPick() const = 0;
    // Whether `place` is where this piece belongs (open or not).
    virtual bool BelongsTo(const Place& place) const = 0;
    // Where the piece waits while it is not held (its slot, its scattered spot, its place in the
    // list), in world units.
    virtual eng::Vec3 RestPoint() const = 0;
    // True once the piece is in its place for good.
    virtual bool IsPlaced() const = 0;
    // The piece's count of misses for the helping hand (kit/PlayAidsLayer.h), or null for a piece
    // that counts none: its place is then marked only when the child is stuck.
    virtual const HelpingHand* Hand() const { return nullptr; }

    virtual ~Piece() = default;
};

// What a drop came to: placed, let go in the wrong place, or a tap (no drop at all).
enum class Verdict { Right, Wrong, Tap };

// The game around the pieces, as the pieces see it: the narrow side of a puzzle's manager. A piece
// tells its game what happened and asks where to be carried; it never reaches into the manager's
// members. The manager implements it (one per scene).
class Game {
public:
    virtual ~Game() = default;
    // A piece was picked up (by a finger or by code): the pick sound, its place opened, the list
    // held still.
    virtual void PiecePicked(Piece& piece) = 0;
    // A held piece was judged: the right or wrong sound and count, or nothing for a tap.
    virtual void PieceDropped(Piece& piece, Verdict verdict) = 0;
    // The object a held piece is carried under, drawn above the board and any list; null: the
    // piece stays under its own parent.
    virtual eng::SceneObject* CarryLayer() const { return nullptr; }
    // A piece is being destroyed (placed for good and removed, or its board going): the game
    // forgets it.
    virtual void PieceGone(Piece&) {}
    // True while the game holds every piece still (a celebration): none can be picked.
    virtual bool Locked() const { return false; }
    // How near its place's point a held piece is taken in while still held (world units of the
    // pieces); 0 for games whose pieces are judged only when let go.
    virtual float SnapDistance() const { return 0; }
    // Lays the game out for a left hand (its list and buttons on the other side); called by the
    // play-aids layer (kit::BoardBuilt) when that aid is on. A game without a side list does nothing.
    virtual void MirrorForLeftHand() {}
    // How long the child may do nothing (no touch, key or held piece) before the helping hand
    // marks where a piece goes, in seconds. A game with its own pace answers its own.
    virtual float HelpAfterIdle() const { return 8.0f; }
};
// The game of the current world, or null (a piece without a game plays alone).
Game* CurrentGame();

// Every piece of the current world that can be picked now, in hierarchy order.
std::vector<Piece*> Pickable();
// Every piece of the current world (active objects), placed or not.
std::vector<Piece*> AllPieces();
// The open places of the current world a piece may be put on, right or wrong, in hierarchy
// order; the piece's own places first.
std::vector<Place*> PlacesFor(const Piece& piece);
// Whether putting `piece` on `place` places it: the place is open and the piece belongs there.
bool IsRight(const Piece& piece, const Place& place);
// The first open place `piece` belongs to, or null.
Place* RightPlace(const Piece& piece);

// The kit's piece or place on an object, or null.
Piece* PieceOn(eng::SceneObject* o);
Place* PlaceOn(eng::SceneObject* o);

// A pick and a drop by code. Pick returns false (and does nothing) when the piece cannot be picked
// or another piece is held by code; MoveTo and Release do nothing unless `piece` is the one held.
bool Pick(Piece& piece);
void MoveTo(Piece& piece, eng::Vec3 worldPoint);
void Release(Piece& piece);
// The piece held by code, or null.
Piece* Held();
// Picks the piece, moves it to `worldPoint` over a few frames, lets a contact step pass and
// releases it there: what a child's drag to that point does. Run it on a component of the caller.
eng::Routine Carry(eng::Weak<eng::Component> piece, eng::Vec3 worldPoint);
// Carry to the point of `place` for this piece.
eng::Routine PutOn(eng::Weak<eng::Component> piece, eng::Weak<eng::Component> place);

// For pieces: whether a pick shape takes touches now (enabled, its object shown, its body
// simulated), and a position in a piece's parent's local units as a world point.
bool ShapeLive(const eng::Collider2D* shape);
eng::Vec3 InWorld(const eng::SceneObject* piece, eng::Vec3 localInParent);

// The component behind a piece or a place (for a Weak that outlives the frame).
eng::Component* ComponentOf(Piece& piece);
eng::Component* ComponentOf(Place& place);

}  // namespace kit
