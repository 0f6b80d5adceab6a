/*
 * Checks stored board values and steps through boards numbered theme * 3 + position, with integer
 * division giving the theme.
 */
#include "game/games/sticker/StickerRules.h"

#include "game/games/common/ThemeGuard.h"

namespace sticker {

int BoardFromValue(const std::string& value) { return ThemeGuard::Index("sticker", value, kBoardCount); }

int NextBoard(int board, bool cycleEnds) {
    if (cycleEnds) {
        int next = board + kBoardsPerTheme;
        return next >= kBoardCount ? 0 : next;
    }
    int next = board + 1;
    // From 4, 5 is still theme 1; from 5, 6 would be theme 2, so it goes back to 5 - 2 = 3.
    return next / kBoardsPerTheme == board / kBoardsPerTheme ? next : board - (kBoardsPerTheme - 1);
}

}  // namespace sticker
