#pragma once

namespace game {
// Process-wide pieces that must exist before the first scene runs (the scene controller, so the
// back key works from the first scene on). Call once after the engine is up.
void startUp();
}  // namespace game
