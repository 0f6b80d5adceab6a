#pragma once
// Small rules of the sticker game kept apart from its components, so each reads as one function:
// which board a stored value names and how boards follow one another.
#include <string>

namespace sticker {

constexpr int kBoardCount = 18;
constexpr int kBoardsPerTheme = 3;

// The board a stored board value names: a whole decimal number "0" to "17". Anything else plays
// board 0 and is reported, once per value, by the theme value guard.
int BoardFromValue(const std::string& value);

// The board after `board` when `cycleEnds` (the praise comes): the same position in the next
// theme, after the last theme board 0. Otherwise the next board of the same theme, wrapping
// inside the theme.
int NextBoard(int board, bool cycleEnds);

}  // namespace sticker
