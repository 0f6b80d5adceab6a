// Drawing from copies at the drawn size leaves out what cannot change a pixel: wholly transparent
// cells of a copy, and whatever an opaque copy or fill drawn later hides. The picture must stay
// the one every item drawn whole, bottom to top, gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/render/CopyCells.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "tests/support/QuadList.h"

using namespace eng;

namespace {

constexpr int kW = 200, kH = 150;
const Color kBg{0.3f, 0.5f, 0.2f, 1};

SDL_Surface* rgba(int w, int h) { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32); }

uint8_t* at(SDL_Surface* s, int x, int y) { return static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4; }

// A gradient picture; `margin` pixels around it transparent, a soft ring inside the margin, an
// opaque middle (or, with hole, a see-through spot in the middle).
std::shared_ptr<Texture> picture(int w, int h, int margin, bool hole = false) {
    SDL_Surface* s = rgba(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = at(s, x, y);
            p[0] = static_cast<uint8_t>(x * 255 / w), p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = static_cast<uint8_t>((x * 7 + y * 3) & 255);
            int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            p[3] = edge < margin ? 0 : edge < margin + 6 ? static_cast<uint8_t>(60 + 30 * (edge - margin)) : 255;
            if (hole && std::abs(x - w / 2) < 10 && std::abs(y - h / 2) < 10) p[3] = 120;
        }
    return Texture::fromSurface(s, 1.0f);
}

using testsupport::listOf;
using testsupport::Quad;

int differingPixels(SDL_Surface* a, SDL_Surface* b) {
    int n = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) n += std::memcmp(at(a, x, y), at(b, x, y), 4) != 0;
    return n;
}

}  // namespace

TEST(RenderCopyPlanTest, CellsTellClearSeeThroughAndOpaqueApart) {
    // 20 x 12: cells of 8 px, the last column and row cut short.
    SDL_Surface* s = rgba(20, 12);
    std::memset(s->pixels, 0, static_cast<size_t>(s->pitch * s->h));
    auto paint = [&](int x0, int y0, int x1, int y1, uint8_t a) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) at(s, x, y)[3] = a;
    };
    paint(8, 0, 16, 8, 255);  // cell (1, 0) opaque
    paint(16, 0, 20, 8, 255);
    at(s, 19, 7)[3] = 254;    // ... and (2, 0), short, is not quite
    paint(0, 8, 8, 12, 255);  // (0, 1), short, opaque
    at(s, 13, 11)[3] = 1;     // (1, 1): one faint pixel
    CopyCells c = CopyCells::of(s);
    EXPECT_EQ(c.cols(), 3);
    EXPECT_EQ(c.rows(), 2);
    const CopyCells::Kind want[2][3] = {{CopyCells::kClear, CopyCells::kSolid, CopyCells::kPartial},
                                        {CopyCells::kSolid, CopyCells::kPartial, CopyCells::kClear}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) EXPECT_EQ(c.at(col, row), want[row][col]) << col << ", " << row;
    EXPECT_EQ(c.at(3, 0), CopyCells::kClear) << "outside";
    SDL_FreeSurface(s);
    // Pixels of another layout are never taken for clear or opaque.
    SDL_Surface* other = SDL_CreateRGBSurfaceWithFormat(0, 9, 9, 32, SDL_PIXELFORMAT_ARGB8888);
    CopyCells o = CopyCells::of(other);
    EXPECT_EQ(o.at(0, 0), CopyCells::kPartial);
    EXPECT_EQ(o.at(1, 1), CopyCells::kPartial);
    SDL_FreeSurface(other);
}

TEST(RenderCopyPlanTest, LeavingOutHiddenAndClearCellsKeepsEveryPixel) {
    auto cover = picture(240, 180, 20), ringed = picture(160, 160, 12, /*hole=*/true), small = picture(48, 48, 4);
    // Each scene drawn as a window on the CPU draws it, against the same items drawn one by one.
    struct Case {
        const char* what;
        std::vector<Quad> quads;
    } cases[] = {
        {"items under an opaque copy, one peeking out at its soft edge",
         {{small, {40, 40, 24, 24}},
          {small, {10, 5, 30, 30}, 0.4f},
          {nullptr, {50, 60, 20, 10}, 0, {1, 0, 0, 1}},
          {cover, {0, 0, 120, 90}}}},
        {"a faded cover hides nothing", {{small, {40, 40, 24, 24}}, {cover, {0, 0, 120, 90}, 0, {1, 1, 1, 0.6f}}}},
        {"a see-through spot in a cover shows what is below it",
         {{small, {70, 60, 24, 24}}, {ringed, {40, 20, 80, 80}}}},
        {"an opaque fill hides copies, a tinted cover still hides",
         {{ringed, {100, 40, 80, 80}},
          {nullptr, {90, 30, 100, 100}, 0, {0, 0, 1, 1}},
          {small, {120, 70, 24, 24}},
          {cover, {110, 60, 80, 60}, 0, {0.5f, 1, 0.8f, 1}},
          {small, {130, 75, 24, 24}}}},
        {"a turned opaque card hides what is under its middle, not what peeks past its corners",
         {{small, {60, 45, 16, 16}},
          {small, {4, 2, 20, 20}},
          {nullptr, {100, 80, 30, 20}, 0, {1, 1, 0, 1}},
          {cover, {10, 5, 120, 90}, 0.15f}}},
        {"covers off the target's edge", {{small, {-5, 130, 24, 24}}, {cover, {-30, 100, 120, 90}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto planned = SdlRenderer::headless(kW, kH, /*sizedCopies=*/true);
        auto oneByOne = SdlRenderer::headless(kW, kH, /*sizedCopies=*/true);
        DrawList all = listOf(c.quads);
        std::vector<DrawList> singles;
        for (const auto& q : c.quads) singles.push_back(listOf({q}));
        // One renderer after the other: each keeps its own copies of the pictures.
        for (int frame = 0; frame < 3; ++frame) {  // copies are made in a picture's second frame
            Time::beginFrame(1.0 / 60);
            planned->clear(kBg);
            planned->drawItems(all);
        }
        const Quad& top = c.quads.back();
        if (top.turn == 0) {
            ASSERT_TRUE(planned->pictures().hasSizedCopy(*top.tex, {0, 0, top.tex->width(), top.tex->height()},
                                                         static_cast<int>(top.at.w), static_cast<int>(top.at.h)));
        }
        // In part: an area across the cover's edge, redrawn, gives the same pixels.
        SDL_Surface* whole = SDL_ConvertSurfaceFormat(planned->surface(), SDL_PIXELFORMAT_RGBA32, 0);
        planned->redrawArea(all, Rect{30, 25, 90, 70}, kBg);
        EXPECT_EQ(differingPixels(planned->surface(), whole), 0);
        for (int frame = 0; frame < 3; ++frame) {
            Time::beginFrame(1.0 / 60);
            oneByOne->clear(kBg);
            for (const auto& l : singles) oneByOne->drawItems(l);
        }
        EXPECT_EQ(differingPixels(whole, oneByOne->surface()), 0);
        SDL_FreeSurface(whole);
    }
}
