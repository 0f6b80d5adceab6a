#pragma once
// Process-wide state that must start over with every engine: singletons, static pointers into a
// world, caches of what the last engine loaded. Each such static joins once, from a static
// initialiser next to it, with a function that puts it back to its start-of-run value:
//
//     [[maybe_unused]] const bool kJoined = eng::Statics::join("KVSoundManager::soundObj", [] {
//         KVSoundManager::soundObj = nullptr;
//     });
//
// The engine runs every joined reset when it is created, before any scene or game code, so a
// static cannot carry a previous engine's objects into the next run (each test makes its own
// engine). Anything the game sets up for a run belongs after the engine's construction.
// Main thread only.
#include <string>
#include <vector>

namespace eng {

class Statics {
public:
    using Reset = void (*)();

    // Adds `reset` under `name` (named in logs and tests); returns true, for a namespace-scope
    // initialiser. The same name twice is a programmer error.
    static bool join(const char* name, Reset reset);
    // Runs every reset, in the order they joined.
    static void resetAll();
    // The names joined so far, in order.
    static std::vector<std::string> names();
};

}  // namespace eng
