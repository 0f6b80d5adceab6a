#pragma once
// Small rules of the sticker game kept apart from its components, so each reads as one function:
// which board a stored value names, how boards follow one another, and the list's scroll sound.
#include <string>

namespace sticker {

constexpr int kBoardCount = 18;
constexpr int kBoardsPerTheme = 3;

// The board a stored board value names: a decimal "0" to "17". Anything else plays board 0 and is
// logged (once per distinct value in a run, so a value that keeps coming back does not flood the
// log).
int BoardFromValue(const std::string& value);

// The board after `board` when `cycleEnds` (the praise comes): the same position in the next
// theme, after the last theme board 0. Otherwise the next board of the same theme, wrapping
// inside the theme.
int NextBoard(int board, bool cycleEnds);

// The list's scroll sound for a drag that began with the content at `beganY` and has it at `nowY`
// now (the content's local y, interface units): -1 no sound, 0 the "up" sound (content moved
// down, towards the list's start), 1 the "down" sound (content moved up by more than 50).
int ScrollSound(float beganY, float nowY);

}  // namespace sticker
