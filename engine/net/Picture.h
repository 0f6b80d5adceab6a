#pragma once
// Pictures decoded from downloaded bytes (PNG, JPEG, SVG and the other formats SDL2_image reads).
#include <SDL2/SDL_surface.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

// Any thread. Returns a new surface the caller frees with SDL_FreeSurface, or nullptr (logged)
// when the bytes are not a picture.
SDL_Surface* decodePicture(const std::vector<std::uint8_t>& bytes);

// A surface that frees itself (e.g. the result of a decode run with wait::work).
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using OwnedSurface = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace eng
