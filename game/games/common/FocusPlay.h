#pragma once
// Puzzles without pointing: the kit's pieces and places as things the focus (engine/ui/Focus.h)
// steps through, so the keyboard, a controller and switches play every puzzle through one
// mechanism.
//
//   | nothing held                  | the pieces that can be picked (kit::Pickable), then the   |
//   |                               | screen's buttons (home, hint); activating a piece picks   |
//   |                               | it up (kit::Pick, as a finger's touch)                    |
//   | a piece held                  | the open places (kit::PlacesFor) and its rest place, where |
//   |                               | it waits; the piece is carried over whatever is focused;  |
//   |                               | activating puts it there: one contact step later it is    |
//   |                               | released, judged exactly as a finger's drop               |
//   | Escape / Back / controller B  | with a piece held: carried to its rest place and let go   |
//   |                               | there (the drop is judged as a drag's would be); else     |
//   |                               | left to the back key                                      |
// The rest place is a bare object ("FocusRestPlace", under the puzzle's root canvas) the size of
// the piece, at the piece's rest point; it lives while the piece is held.
// Runs in PreUpdate just before the focus, only while the focus is in use or a key is down, so
// finger play pays nothing.
namespace eng {
class SceneObject;
}

namespace kit {

class FocusPlay {
public:
    // Once per engine, after it is built.
    static void Install();
    // The rest place of the piece held by the focus, or null.
    static eng::SceneObject* RestPlace();
};

}  // namespace kit
