/*
 * Checks theme values against a range and falls back to the first theme. The text overloads share
 * one parser, and every rejection goes through one record of what was already logged, kept for the
 * life of the process.
 */
#include "game/games/common/ThemeGuard.h"

#include <set>
#include <utility>

#include "engine/core/Log.h"

namespace {
std::set<std::pair<std::string, std::string>>& logged() {
    static std::set<std::pair<std::string, std::string>> values;
    return values;
}
}  // namespace

namespace {
// The number a value of at most six decimal digits stands for; -1 for anything else.
int wholeNumber(const std::string& value) {
    // The six-digit limit keeps std::stoi from overflowing. A sign or a space gives -1, while
    // leading zeros pass: "007" is 7.
    bool digits = !value.empty() && value.size() <= 6 && value.find_first_not_of("0123456789") == std::string::npos;
    return digits ? std::stoi(value) : -1;
}
}  // namespace

int ThemeGuard::Theme(const std::string& game, const std::string& value, int count) {
    int n = wholeNumber(value);
    if (n >= 1 && n <= count) return n;
    report(game, "\"" + value + "\"", "1.." + std::to_string(count));
    return 1;
}

int ThemeGuard::Index(const std::string& game, int value, int count) {
    if (value >= 0 && value < count) return value;
    report(game, std::to_string(value), "0.." + std::to_string(count - 1));
    return 0;
}

int ThemeGuard::Index(const std::string& game, const std::string& value, int count) {
    int n = wholeNumber(value);
    if (n >= 0 && n < count) return n;
    report(game, "\"" + value + "\"", "0.." + std::to_string(count - 1));
    return 0;
}

void ThemeGuard::ResetLogged() { logged().clear(); }

void ThemeGuard::report(const std::string& game, const std::string& value, const std::string& range) {
    // The range is not part of the key, so a value rejected once stays silent even under another
    // count.
    if (!logged().insert({game, value}).second) return;
    eng::Log::warning(game + ": theme value " + value + " is not one of " + range + "; playing the first theme");
}
