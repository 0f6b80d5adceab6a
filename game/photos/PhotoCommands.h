#pragma once
// `puzzle-parade --add-photo FILE...`: keeps each file as a jigsaw board without opening the game
// and prints one line per file, in the device language. Exit status 0 when every file was kept,
// 1 when any was refused. The resource roots and the data folder must be set first.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/photos/PhotoDecode.h"
#include "platform/SystemLanguage.h"

namespace game::photos {

// The parent's line for an error, in `language` (default: the contents language).
std::string errorText(PhotoError e, std::optional<plat::SystemLanguage> language = std::nullopt);

int addPhotosCommand(const std::vector<std::string>& files, std::FILE* out);

}  // namespace game::photos
