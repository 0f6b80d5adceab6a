#pragma once
// The engine's sound output. Engine::init opens it (the recorder when headless, else the mixer)
// and the engine's destructor closes it, after every component is gone. While open, a PreUpdate
// system advances the voices' clocks by the frame's unscaled time (sound ignores the time scale).
// Main thread.
#include "engine/audio/AudioBackend.h"

namespace eng {

class Audio {
public:
    // Closes an open backend first. A window whose device cannot open falls back to the headless
    // recorder (silent, same timing).
    static void open(bool headless);
    static void close();
    // Null while closed.
    static AudioBackend* backend();
};

}  // namespace eng
