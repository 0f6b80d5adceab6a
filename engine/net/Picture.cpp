/*
 * Decodes an in-memory image into an SDL surface, leaving SDL_image to recognise the format.
 */
#include "engine/net/Picture.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_rwops.h>

#include <climits>
#include <string>

#include "engine/core/Log.h"

namespace eng {

SDL_Surface* decodePicture(const std::vector<std::uint8_t>& bytes) {
    // SDL takes the size as an int, so a larger buffer must be turned away before the cast.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
        Log::warning("picture: cannot decode " + std::to_string(bytes.size()) + " bytes");
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        Log::warning(std::string("picture: ") + SDL_GetError());
        return nullptr;
    }
    // With freesrc set, SDL_image closes rw on failure too.
    SDL_Surface* surface = IMG_Load_RW(rw, /*freesrc=*/1);
    if (!surface) Log::warning(std::string("picture: not a picture: ") + IMG_GetError());
    return surface;
}

}  // namespace eng
