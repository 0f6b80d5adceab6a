#pragma once
// Rasterizes a DrawList with an SDL renderer: a window's renderer, or a software renderer on a
// surface in headless mode. Main thread only.
#include <SDL.h>

#include <filesystem>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace eng {

class Renderer {
public:
    // Window: takes an existing renderer (not owned). Headless: creates a software renderer on an
    // RGBA surface of the given size.
    static Renderer forWindow(SDL_Renderer* renderer);
    static Renderer headless(int width, int height);
    Renderer() = default;
    Renderer(Renderer&& o) noexcept;
    Renderer& operator=(Renderer&& o) noexcept;
    ~Renderer();

    SDL_Renderer* sdl() const { return renderer_; }
    int width() const;
    int height() const;
    // Headless only: changes the target size.
    void resize(int width, int height);

    void clear(Color background);
    void drawItems(const DrawList& list);
    void present();
    // Saves what was last drawn (headless: the surface; window: read back) as PNG.
    bool capture(const std::filesystem::path& file);
    // Headless only: the target pixels (RGBA32).
    SDL_Surface* surface() const { return surface_; }

    static bool isAlive(SDL_Renderer* r, uint64_t generation);
    static uint64_t generationOf(SDL_Renderer* r);

private:
    void release();
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool owned_ = false;
};

}  // namespace eng
