// What the SDL backend keeps of a picture is its own and follows the picture: each backend holds
// its own copies, new pixels replace the copies of the old ones, and a picture or a backend may go
// first without the other touching what is gone.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Time.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "tests/support/QuadList.h"

using namespace eng;
using testsupport::listOf;

namespace {

constexpr int kW = 96, kH = 64;

// Red of the target pixel at (x, y).
int redAt(const SdlRenderer& r, int x, int y) {
    const SDL_Surface* s = r.surface();
    return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4];
}

void paint(Texture& t, uint8_t red) {
    SDL_Surface* s = t.surface();
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, red, 0, 0, 255));
    t.markDirty();
}

}  // namespace

TEST(SdlPicturesTest, EachBackendKeepsItsOwnCopiesAndNewPixelsReplaceThem) {
    auto pic = Texture::solid(64, 64, {1, 0, 0, 1});
    const SDL_Rect whole{0, 0, 64, 64};
    auto a = SdlRenderer::headless(kW, kH, /*sizedCopies=*/true);
    auto b = SdlRenderer::headless(kW, kH, /*sizedCopies=*/true);
    auto frame = [&] {  // the backends draw the picture at 30 x 30 in the same frame
        Time::beginFrame(1.0 / 60);
        for (SdlRenderer* r : {a.get(), b.get()}) {
            if (!r) continue;
            r->clear({0, 0, 0, 1});
            r->drawItems(listOf({{pic, {10, 10, 30, 30}}}));
        }
    };
    for (int f = 0; f < 3; ++f) frame();
    EXPECT_TRUE(a->pictures().hasSizedCopy(*pic, whole, 30, 30));
    EXPECT_TRUE(b->pictures().hasSizedCopy(*pic, whole, 30, 30)) << "drawing in one does not cost the other";

    paint(*pic, 40);
    EXPECT_FALSE(a->pictures().hasSizedCopy(*pic, whole, 30, 30)) << "a copy of the old pixels";
    EXPECT_FALSE(b->pictures().hasSizedCopy(*pic, whole, 30, 30));
    frame();
    EXPECT_EQ(redAt(*a, 20, 20), 40);
    EXPECT_EQ(redAt(*b, 20, 20), 40);

    // A backend gone first: the picture still draws in the other and goes without touching it.
    b.reset();
    frame();
    paint(*pic, 90);
    frame();
    EXPECT_EQ(redAt(*a, 20, 20), 90);
    // A picture gone first: the backend draws on, and a new picture is never taken for it.
    pic.reset();
    pic = Texture::solid(64, 64, {0, 0, 0, 1});
    for (int f = 0; f < 3; ++f) frame();
    EXPECT_EQ(redAt(*a, 20, 20), 0);
}
