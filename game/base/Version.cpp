/*
 * Returns the game's version name as a constant text.
 */
#include "game/base/Version.h"

namespace game {
const char* versionName() { return "1.0.0"; }
}  // namespace game
