#include "game/games/sticker/StickerRules.h"

#include <charconv>

#include "game/games/common/ThemeGuard.h"

namespace sticker {

int BoardFromValue(const std::string& value) {
    int n = -1;
    const char* b = value.data();
    const char* e = b + value.size();
    auto [p, ec] = std::from_chars(b, e, n);
    if (value.empty() || ec != std::errc() || p != e) n = -1;
    return ThemeGuard::Index("sticker", n, kBoardCount);
}

int NextBoard(int board, bool cycleEnds) {
    if (cycleEnds) {
        int next = board + kBoardsPerTheme;
        return next >= kBoardCount ? 0 : next;
    }
    int next = board + 1;
    return next / kBoardsPerTheme == board / kBoardsPerTheme ? next : board - (kBoardsPerTheme - 1);
}

}  // namespace sticker
