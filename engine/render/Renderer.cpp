/*
 * Ties a Renderer to an SdlRenderer: backend_ owns the object and sdl_ is a plain pointer to the
 * same one, kept for the SDL-only getters. The two must change together, in construction as in
 * moves.
 */
#include "engine/render/Renderer.h"

#include "engine/render/sdl/SdlRenderer.h"

namespace eng {

Renderer::Renderer() = default;
// sdl_ is read before the body moves `sdl` away and leaves it null.
Renderer::Renderer(std::unique_ptr<SdlRenderer> sdl) : sdl_(sdl.get()) { backend_ = std::move(sdl); }
Renderer::Renderer(Renderer&& o) noexcept { *this = std::move(o); }
Renderer& Renderer::operator=(Renderer&& o) noexcept {
    if (this != &o) {
        backend_ = std::move(o.backend_);
        sdl_ = o.sdl_;
        // The object now belongs to this Renderer; a pointer left in `o` could outlive it.
        o.sdl_ = nullptr;
    }
    return *this;
}
Renderer::~Renderer() = default;

Renderer Renderer::forWindow(SDL_Renderer* renderer) { return Renderer(SdlRenderer::forWindow(renderer)); }

Renderer Renderer::headless(int width, int height, bool sizedCopies) {
    return Renderer(SdlRenderer::headless(width, height, sizedCopies));
}

SDL_Renderer* Renderer::sdl() const { return sdl_ ? sdl_->sdl() : nullptr; }
SDL_Surface* Renderer::surface() const { return sdl_ ? sdl_->surface() : nullptr; }

}  // namespace eng
