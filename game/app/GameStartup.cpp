#include "game/app/GameStartup.h"

#include "game/scenes/KVSceneController.h"

namespace game {

void startUp() { Kestrova::Util::KVSceneController::Instance(); }

}  // namespace game
