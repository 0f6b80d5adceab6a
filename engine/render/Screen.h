#pragma once
// Screen facts of the running engine.
#include "engine/core/Math.h"

namespace eng {

class Screen {
public:
    static Vec2 size();  // pixels
    static int width() { return static_cast<int>(size().x); }
    static int height() { return static_cast<int>(size().y); }
    static bool fullScreen();
    static void setFullScreen(bool on);
    // Keeps the display awake while the game runs (sleep timeout "never").
    static void setKeepAwake(bool on);
    // Dots per inch of the display the game runs on (diagonal); 96 headless or when the display
    // does not say.
    static float dpi();

    // Engine only.
    static void setSize(Vec2 s);
    static void setFullScreenHandler(void (*handler)(bool));
};

}  // namespace eng
