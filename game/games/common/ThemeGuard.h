#pragma once
// Theme values that travel between scenes are checked before a puzzle uses them. A fresh run
// starts every puzzle's value empty (or -1), and a puzzle scene opened without a menu choice (the
// command line's first scene, a test, a stale value) would otherwise load a board that does not
// exist. An unusable value plays the first theme; it is logged once per game and value, so a
// scene that reloads itself with the same bad value does not fill the log.
#include <string>

class ThemeGuard {
public:
    // The theme number 1..count named by `value` (a whole decimal number, nothing
    // else); 1 for anything else.
    static int Theme(const std::string& game, const std::string& value, int count);
    // The index 0..count-1 named by `value`; 0 for anything else.
    static int Index(const std::string& game, int value, int count);
    // The index 0..count-1 named by a string `value` (a whole decimal number, nothing else); 0 for
    // anything else.
    static int Index(const std::string& game, const std::string& value, int count);
    // The theme after `theme` in 1..count, from the last back to 1.
    static int Next(int theme, int count) { return theme + 1 > count ? 1 : theme + 1; }
    // Forgets which values were logged (tests).
    static void ResetLogged();

private:
    static void report(const std::string& game, const std::string& value, const std::string& range);
};
