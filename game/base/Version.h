#pragma once

namespace game {
// The game's version as shown to users and sent to the version service.
const char* versionName();
}  // namespace game
