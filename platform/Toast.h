#pragma once
// The system toast of a phone, drawn by the engine above everything: a short text on a rounded
// panel near the bottom of the screen for about 2 s (long: 3.5 s), fading in and out. A new toast
// replaces the one on screen. Touches pass through it, as on a phone. Main thread only.
#include <string>

namespace plat {

class Toast {
public:
    static constexpr float kShortSeconds = 2.0f;
    static constexpr float kLongSeconds = 3.5f;
    static void show(const std::string& text, bool longDuration);
    // The text on screen now, or empty (tests, automation).
    static std::string current();
};

}  // namespace plat
