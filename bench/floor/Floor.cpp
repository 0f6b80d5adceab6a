// The floor of the side-by-side benchmark: the least an SDL2 program that shows one picture and
// one line of text in a 1280 x 720 window costs to start, to hold in memory and to keep on screen.
// It redraws the whole window every frame at 60 frames/s (vsync off, paced by sleeping).
//
//   pp_floor PICTURE FONT.ttf
//
// It picks its renderer as the game does: SDL's software renderer when OpenGL would run on the CPU
// (no GPU render node, or LIBGL_ALWAYS_SOFTWARE set), unless SDL_RENDER_DRIVER says otherwise; and
// it logs "Start-up: first frame after N ms" (from the process start time) as the game does.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

double processAgeMs() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return 0;
    char buf[1024];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    const char* p = std::strrchr(buf, ')');
    timespec now{};
    if (!p || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
    for (int field = 2; field < 22 && p; ++field) p = std::strchr(p + 1, ' ');
    if (!p) return 0;
    double start = static_cast<double>(std::strtoull(p + 1, nullptr, 10)) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    return (now.tv_sec + now.tv_nsec * 1e-9 - start) * 1000.0;
}

bool glRunsOnCpu() {
    const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (soft && *soft && std::strcmp(soft, "0") != 0) return true;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PICTURE FONT.ttf\n", argv[0]);
        return 2;
    }
    if (!std::getenv("SDL_RENDER_DRIVER") && glRunsOnCpu()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    SDL_Window* win =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, SDL_WINDOW_SHOWN);
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
    SDL_Texture* img = ren ? IMG_LoadTexture(ren, argv[1]) : nullptr;
    TTF_Font* font = TTF_OpenFont(argv[2], 48);
    SDL_Surface* ts =
        font ? TTF_RenderUTF8_Blended(font, "Puzzle floor 1280x720", SDL_Color{255, 255, 255, 255}) : nullptr;
    if (!img || !ts) {
        std::fprintf(stderr, "floor: cannot show %s with %s: %s\n", argv[1], argv[2], SDL_GetError());
        return 1;
    }
    SDL_Texture* txt = SDL_CreateTextureFromSurface(ren, ts);
    SDL_Rect trect{40, 620, ts->w, ts->h};
    SDL_FreeSurface(ts);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(ren, &info);
    std::fprintf(stderr, "[log] Renderer: %s\n", info.name);

    const Uint64 freq = SDL_GetPerformanceFrequency(), frame = freq / 60;
    Uint64 next = SDL_GetPerformanceCounter();
    bool first = true, run = true;
    while (run) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) run = false;
        SDL_SetRenderDrawColor(ren, 30, 30, 60, 255);
        SDL_RenderClear(ren);
        SDL_RenderCopy(ren, img, nullptr, nullptr);
        SDL_RenderCopy(ren, txt, nullptr, &trect);
        SDL_RenderPresent(ren);
        if (first) {
            first = false;
            std::fprintf(stderr, "[log] Start-up: first frame after %d ms\n", static_cast<int>(processAgeMs()));
        }
        next += frame;
        Uint64 now = SDL_GetPerformanceCounter();
        if (now < next)
            SDL_Delay(static_cast<Uint32>((next - now) * 1000 / freq));
        else
            next = now;
    }
    SDL_DestroyTexture(txt);
    SDL_DestroyTexture(img);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return 0;
}
