/*
 * Joins texts by putting a newline before each item but the first, so an empty item still makes an
 * empty line.
 */
#include "game/services/StringUtils.h"

#include "engine/core/Log.h"

std::string StringUtils::CombinStringWithNewline(const std::vector<std::string>& arrayStr) {
    if (arrayStr.empty()) {
        eng::Log::warning("[Exception] params null or empty");
        return "";
    }
    std::string out;
    for (size_t i = 0; i < arrayStr.size(); ++i) {
        if (i) out += '\n';
        out += arrayStr[i];
    }
    return out;
}
