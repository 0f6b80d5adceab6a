#include "game/games/sticker/StickerRules.h"

#include <charconv>
#include <set>

#include "engine/core/Log.h"

namespace sticker {

int BoardFromValue(const std::string& value) {
    int n = -1;
    const char* b = value.data();
    const char* e = b + value.size();
    auto [p, ec] = std::from_chars(b, e, n);
    if (!value.empty() && ec == std::errc() && p == e && n >= 0 && n < kBoardCount) return n;
    static std::set<std::string> logged;
    if (logged.insert(value).second)
        eng::Log::warning("Sticker board value \"" + value + "\" is not a board from 0 to 17; board 0 is played");
    return 0;
}

int NextBoard(int board, bool cycleEnds) {
    if (cycleEnds) {
        int next = board + kBoardsPerTheme;
        return next >= kBoardCount ? 0 : next;
    }
    int next = board + 1;
    return next / kBoardsPerTheme == board / kBoardsPerTheme ? next : board - (kBoardsPerTheme - 1);
}

int ScrollSound(float beganY, float nowY) {
    float d = beganY - nowY;
    if (d < -50) return 1;
    if (d > 50) return 0;
    return -1;
}

}  // namespace sticker
