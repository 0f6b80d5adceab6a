// Drawing only what changed: the areas FrameDiff reports, redrawn into a target that kept the last
// frame, give the same pixels as drawing the whole new frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/Time.h"
#include "engine/render/DrawList.h"
#include "engine/render/FrameDiff.h"
#include "engine/render/StillUnderVeil.h"
#include "engine/render/Texture.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "tests/support/QuadList.h"

using namespace eng;

namespace {

constexpr int kW = 160, kH = 120;
const Color kBg{0.2f, 0.4f, 0.6f, 1};

// A picture with a gradient and a soft round edge, so a shifted or seamed copy shows.
std::shared_ptr<Texture> picture(int size, uint8_t tint) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            int dx = 2 * x - size, dy = 2 * y - size;
            p[0] = static_cast<uint8_t>(x * 255 / size), p[1] = static_cast<uint8_t>(y * 255 / size), p[2] = tint;
            p[3] = dx * dx + dy * dy < size * size ? 255 : 90;
        }
    return Texture::fromSurface(s, 1.0f);
}

using testsupport::listOf;
using testsupport::Quad;

bool samePixels(SDL_Surface* a, SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<uint8_t*>(a->pixels) + y * a->pitch,
                        static_cast<uint8_t*>(b->pixels) + y * b->pitch, static_cast<size_t>(a->w) * 4) != 0)
            return false;
    return true;
}

}  // namespace

TEST(RenderRedrawTest, RedrawingTheChangedAreasGivesTheWholeFramesPixels) {
    auto big = picture(64, 40), small = picture(16, 200);
    const std::vector<Quad> before{{big, {10, 10, 40, 40}},
                                   {small, {70, 20, 16, 16}},
                                   {nullptr, {100, 60, 30, 20}},
                                   {big, {30, 60, 50, 50}, 0.3f}};
    struct Case {
        const char* what;
        std::vector<Quad> after;
    } cases[] = {
        {"a scaled picture moves by a fraction of a pixel",
         {{big, {10.4f, 12.7f, 40, 40}}, before[1], before[2], before[3]}},
        {"a flat colour changes", {before[0], before[1], {nullptr, {100, 60, 30, 20}, 0, {1, 0, 0, 1}}, before[3]}},
        {"a rotated picture turns", {before[0], before[1], before[2], {big, {30, 60, 50, 50}, 0.5f}}},
        {"an item goes away", {before[0], before[2], before[3]}},
        {"an item comes on top", {before[0], before[1], before[2], before[3], {small, {140, 100, 30, 30}}}},
        {"a picture is faded", {{big, {10, 10, 40, 40}, 0, {1, 1, 1, 0.5f}}, before[1], before[2], before[3]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto kept = SdlRenderer::headless(kW, kH), whole = SdlRenderer::headless(kW, kH);
        FrameDiff diff;
        DrawList first = listOf(before);
        ASSERT_EQ(diff.update(first, kW, kH).size(), 1u);  // the first frame is drawn whole
        kept->clear(kBg);
        kept->drawItems(first);

        DrawList next = listOf(c.after);
        std::vector<Rect> areas = diff.update(next, kW, kH);
        ASSERT_FALSE(areas.empty());
        kept->widenForExactCopies(next, areas);
        float covered = 0;
        for (const Rect& a : areas) {
            kept->redrawArea(next, a, kBg);
            covered += a.w * a.h;
        }
        EXPECT_LT(covered, 0.7f * kW * kH) << "a change in a corner leaves the rest alone";
        whole->clear(kBg);
        whole->drawItems(next);
        EXPECT_TRUE(samePixels(kept->surface(), whole->surface()));
    }
}

// As a window on the CPU draws: pictures from copies at their drawn size and rotated ones from
// copies rasterized once, made in the second frame a picture is asked for. A frame drawn in part
// must show what the same frame drawn whole shows, the rotated ones drawn whole from their copy.
TEST(RenderRedrawTest, AreasDrawnFromCopiesMatchTheWholeFrame) {
    auto big = picture(64, 40), small = picture(16, 200), card = picture(96, 120);
    const std::vector<Quad> before{{big, {10, 10, 40, 40}},
                                   {small, {70, 20, 16, 16}},
                                   {card, {60, 50, 60, 44}, 0.12f, {0.6f, 0.8f, 1, 1}},
                                   {big, {20, 70, 30, 30}, -0.2f}};
    struct Case {
        const char* what;
        std::vector<Quad> after;
    } cases[] = {
        {"a picture beside a rotated one moves", {before[0], {small, {100, 40, 16, 16}}, before[2], before[3]}},
        {"a rotated picture moves by a fraction of a pixel",
         {before[0], before[1], {card, {60.3f, 51.6f, 60, 44}, 0.12f, {0.6f, 0.8f, 1, 1}}, before[3]}},
        {"a rotated picture fades", {before[0], before[1], before[2], {big, {20, 70, 30, 30}, -0.2f, {1, 1, 1, 0.5f}}}},
        {"a rotated picture comes on top", {before[0], before[1], before[2], before[3], {small, {5, 5, 30, 20}, 0.4f}}},
    };
    for (int framesBefore : {3}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", after " + std::to_string(framesBefore) + " frame(s)");
            auto kept = SdlRenderer::headless(kW, kH, /*sizedCopies=*/true);
            FrameDiff diff;
            DrawList first = listOf(before);
            for (int f = 0; f < framesBefore; ++f) {
                Time::beginFrame(1.0 / 60);
                diff.update(first, kW, kH);
                kept->clear(kBg);
                kept->drawItems(first);
            }
            Time::beginFrame(1.0 / 60);
            DrawList next = listOf(c.after);
            std::vector<Rect> areas = diff.update(next, kW, kH);
            ASSERT_FALSE(areas.empty());
            kept->widenForExactCopies(next, areas);
            kept->redrawAreas(next, areas, kBg);  // as a window frame draws them
            SDL_Surface* inPart = SDL_ConvertSurfaceFormat(kept->surface(), SDL_PIXELFORMAT_RGBA32, 0);
            kept->clear(kBg);
            kept->drawItems(next);
            EXPECT_TRUE(samePixels(inPart, kept->surface()));
            SDL_FreeSurface(inPart);
        }
    }
}

TEST(RenderRedrawTest, NothingToDrawUntilSomethingChanges) {
    auto tex = picture(16, 10);
    FrameDiff diff;
    DrawList l = listOf({{tex, {10, 10, 16, 16}}});
    EXPECT_EQ(diff.update(l, kW, kH).size(), 1u);
    EXPECT_TRUE(diff.update(listOf({{tex, {10, 10, 16, 16}}}), kW, kH).empty());
    // New pixels in the same picture (a video frame, a redrawn surface) are a change.
    tex->markDirty();
    EXPECT_EQ(diff.update(l, kW, kH).size(), 1u);
    EXPECT_TRUE(diff.update(l, kW, kH).empty());
    // An invisible hit-test item changes nothing on screen.
    DrawList withHidden = listOf({{tex, {10, 10, 16, 16}}, {nullptr, {50, 50, 10, 10}, 0, {0, 0, 0, 0}}});
    EXPECT_TRUE(diff.update(withHidden, kW, kH).empty());
    // An expose or a resize: the whole screen again.
    diff.invalidate();
    std::vector<Rect> all = diff.update(l, kW, kH);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].w, kW);
    EXPECT_EQ(all[0].h, kH);
}

// A window on the CPU: once a rotated picture's copy is made, a change over a part of it redraws
// that part alone (it is copied 1:1 wherever it lands), and the pixels still match the whole frame.
TEST(RenderRedrawTest, AChangeOverARotatedCopyRedrawsOnlyItsOwnArea) {
    auto card = picture(96, 120), small = picture(16, 200);
    const Rect cardAt{40, 30, 90, 66};
    auto frame = [&](float smallX) {
        return listOf({{card, cardAt, 0.12f, {0.6f, 0.8f, 1, 1}}, {small, {smallX, 40, 12, 12}}});
    };
    auto kept = SdlRenderer::headless(kW, kH, /*sizedCopies=*/true);
    FrameDiff diff;
    for (int f = 0; f < 3; ++f) {
        Time::beginFrame(1.0 / 60);
        DrawList l = frame(50);
        diff.update(l, kW, kH);
        kept->clear(kBg);
        kept->drawItems(l);
    }
    Time::beginFrame(1.0 / 60);
    DrawList next = frame(53);
    std::vector<Rect> areas = diff.update(next, kW, kH);
    kept->widenForExactCopies(next, areas);
    kept->redrawAreas(next, areas, kBg);
    float covered = 0;
    for (const Rect& a : areas) covered += a.w * a.h;
    EXPECT_LT(covered, 0.25f * cardAt.w * cardAt.h) << "the small picture's area, not the whole card";
    SDL_Surface* inPart = SDL_ConvertSurfaceFormat(kept->surface(), SDL_PIXELFORMAT_RGBA32, 0);
    kept->clear(kBg);
    kept->drawItems(next);
    EXPECT_TRUE(samePixels(inPart, kept->surface()));
    SDL_FreeSurface(inPart);
}

// Small changes far apart (the menu's cards, each bobbing on its own) are redrawn as separate
// areas, not merged into one that holds everything between them.
TEST(RenderRedrawTest, FarApartChangesStayApart) {
    auto tex = picture(16, 10);
    auto grid = [&](float shift) {
        std::vector<Quad> q;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) q.push_back({tex, {8.0f + col * 40 + shift, 8.0f + row * 40, 8, 8}});
        return listOf(q);
    };
    FrameDiff diff;
    diff.update(grid(0), kW, kH);
    std::vector<Rect> areas = diff.update(grid(1), kW, kH);
    EXPECT_EQ(areas.size(), 12u);
    float covered = 0;
    for (const Rect& a : areas) covered += a.w * a.h;
    EXPECT_LT(covered, 12 * 12 * 12) << "each about its own picture's old and new place";
}

// A picture drawn from a copy at its size that is one pixel taller for a single frame now and then
// (it moves by fractions of a pixel) is copied at that size at once and keeps both copies, instead
// of being scaled from the whole picture, which a file picture would decode again each time.
TEST(RenderRedrawTest, APictureOnePixelOffForAFrameKeepsItsCopies) {
    auto tex = picture(64, 40);
    const SDL_Rect whole{0, 0, 64, 64};
    auto r = SdlRenderer::headless(kW, kH, /*sizedCopies=*/true);
    auto draw = [&](float h) {
        Time::beginFrame(1.0 / 60);
        r->clear(kBg);
        r->drawItems(listOf({{tex, {20, 20, 30, h}}}));
    };
    for (int f = 0; f < 3; ++f) draw(30);
    ASSERT_TRUE(r->pictures().hasSizedCopy(*tex, whole, 30, 30));
    for (int flip = 0; flip < 3; ++flip) {
        SCOPED_TRACE(flip);
        draw(31);
        EXPECT_TRUE(r->pictures().hasSizedCopy(*tex, whole, 30, 31)) << "copied in its first frame";
        for (int f = 0; f < 5; ++f) draw(30);
        EXPECT_TRUE(r->pictures().hasSizedCopy(*tex, whole, 30, 31)) << "kept while the picture is one pixel off it";
        EXPECT_TRUE(r->pictures().hasSizedCopy(*tex, whole, 30, 30));
    }
}

// A steady full-screen dim (a modal page) holds what it covers still: the cards bobbing under it
// cost nothing, the page above it stays live, and what is shown is exactly the shown list drawn
// whole. A dim that fades, a see-through one, or one that does not reach every edge holds nothing.
TEST(RenderRedrawTest, WhatASteadyDimCoversHoldsStill) {
    auto card = picture(32, 90), knob = picture(16, 200);
    const Color dim{0.1f, 0.1f, 0.3f, 0.35f};
    auto frame = [&](float cardX, Color veil, Rect veilAt, float knobX) {
        return listOf({{card, {cardX, 20, 30, 30}}, {nullptr, veilAt, 0, veil}, {knob, {knobX, 80, 16, 16}}});
    };
    const Rect screen{0, 0, kW, kH};
    struct Case {
        const char* what;
        Color veil;
        Rect veilAt;
        bool holds;
    } cases[] = {
        {"a steady dim", dim, screen, true},
        {"a dim too faint to hide motion", {0.1f, 0.1f, 0.3f, 0.1f}, screen, false},
        {"a dim short of the right edge", dim, {0, 0, kW - 2, kH}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StillUnderVeil still;
        FrameDiff diff;
        auto kept = SdlRenderer::headless(kW, kH, /*sizedCopies=*/true);
        auto show = [&](const DrawList& live) {
            Time::beginFrame(1.0 / 60);
            const DrawList& shown = still.shown(live, kW, kH);
            std::vector<Rect> areas = diff.update(shown, kW, kH);
            kept->widenForExactCopies(shown, areas);
            kept->redrawAreas(shown, areas, kBg);
            SDL_Surface* inPart = SDL_ConvertSurfaceFormat(kept->surface(), SDL_PIXELFORMAT_RGBA32, 0);
            auto whole = SdlRenderer::headless(kW, kH, /*sizedCopies=*/true);
            whole->clear(kBg);
            whole->drawItems(shown);
            EXPECT_TRUE(samePixels(inPart, whole->surface()));
            SDL_FreeSurface(inPart);
            return areas;
        };
        show(frame(10, c.veil, c.veilAt, 40));
        show(frame(11, c.veil, c.veilAt, 40));
        // The card bobs on under the veil.
        EXPECT_EQ(show(frame(12.5f, c.veil, c.veilAt, 40)).empty(), c.holds);
        EXPECT_EQ(still.holding(), c.holds);
        // The page above it is live either way.
        EXPECT_FALSE(show(frame(13, c.veil, c.veilAt, 60)).empty());
    }
    // A dim fading out changes every frame: what it covers moves on, and shows where it now is.
    StillUnderVeil still;
    for (float x : {10.f, 11.f, 12.f}) still.shown(frame(x, dim, screen, 40), kW, kH);
    ASSERT_TRUE(still.holding());
    const DrawList fadingLive = frame(20, {0.1f, 0.1f, 0.3f, 0.3f}, screen, 40);
    const DrawList& fading = still.shown(fadingLive, kW, kH);
    EXPECT_FALSE(still.holding());
    EXPECT_EQ(fading.items()[0].quad[1].x, 20);
}

// A pulsing picture drawn only when its pose changes (every third frame) comes back to the same
// sizes each cycle: from the second cycle on, each size is copied 1:1 from a copy kept for it.
TEST(RenderRedrawTest, APulseDrawnEveryFewFramesKeepsACopyPerSize) {
    auto glow = picture(64, 70);
    const float sizes[] = {40, 44, 48, 44};
    auto kept = SdlRenderer::headless(kW, kH, /*sizedCopies=*/true);
    for (int cycle = 0; cycle < 3; ++cycle)
        for (float s : sizes) {
            for (int f = 0; f < 3; ++f) Time::beginFrame(1.0 / 60);
            kept->clear(kBg);
            kept->drawItems(listOf({{glow, {10, 10, s, s}}}));
        }
    for (float s : sizes) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(kept->pictures().hasSizedCopy(*glow, {0, 0, 64, 64}, static_cast<int>(s), static_cast<int>(s)));
    }
}

// Idle motion changes every third frame or fewer (the idle pose rate). A tilted card that only a
// nearby change reaches keeps its turned copy between those frames, so the change is redrawn
// alone, not the whole card; and a sway that comes back to the same angles each cycle keeps a
// copy per angle once it has come back, drawn 1:1 from then on instead of rasterized again.
TEST(RenderRedrawTest, IdleMotionEveryFewFramesKeepsItsTurnedCopies) {
    auto card = picture(96, 120), badge = picture(32, 60), small = picture(16, 200);
    const Rect cardAt{40, 30, 90, 66};
    const float sway[] = {-0.06f, -0.03f, 0.0f, 0.03f, 0.06f, 0.03f, 0.0f, -0.03f};
    auto frame = [&](float turn, float smallX) {
        return listOf({{card, cardAt, 0.12f}, {badge, {10, 8, 28, 28}, turn}, {small, {smallX, 50, 12, 12}}});
    };
    auto kept = SdlRenderer::headless(kW, kH, /*sizedCopies=*/true);
    FrameDiff diff;
    Time::beginFrame(1.0 / 60);
    DrawList first = frame(sway[0], 60);
    diff.update(first, kW, kH);
    kept->clear(kBg);
    kept->drawItems(first);
    int pose = 0;
    for (int cycle = 0; cycle < 3; ++cycle)
        for (float turn : sway) {
            SCOPED_TRACE("cycle " + std::to_string(cycle) + ", turn " + std::to_string(turn));
            for (int still = 0; still < 2; ++still) Time::beginFrame(1.0 / 60);
            Time::beginFrame(1.0 / 60);
            ++pose;
            DrawList next = frame(turn, 60.0f + static_cast<float>(pose % 2) * 3);
            DrawList badgeOnly = listOf({{badge, {10, 8, 28, 28}, turn}});
            const DrawItem& b = badgeOnly.items()[0];
            if (cycle == 2 && turn != 0.0f) {
                EXPECT_TRUE(kept->pictures().hasTransformedCopy(*badge, b.quad, b.uv)) << "kept from the last cycle";
            }
            std::vector<Rect> areas = diff.update(next, kW, kH);
            kept->widenForExactCopies(next, areas);
            float overCard = 0;
            for (const Rect& a : areas) {
                float x0 = std::max(a.x, cardAt.x), y0 = std::max(a.y, cardAt.y);
                float x1 = std::min(a.x + a.w, cardAt.x + cardAt.w), y1 = std::min(a.y + a.h, cardAt.y + cardAt.h);
                if (x1 > x0 && y1 > y0) overCard += (x1 - x0) * (y1 - y0);
            }
            EXPECT_LT(overCard, 0.25f * cardAt.w * cardAt.h) << "the small picture's area, not the whole card";
            kept->redrawAreas(next, areas, kBg);
            SDL_Surface* inPart = SDL_ConvertSurfaceFormat(kept->surface(), SDL_PIXELFORMAT_RGBA32, 0);
            kept->clear(kBg);
            kept->drawItems(next);
            EXPECT_TRUE(samePixels(inPart, kept->surface()));
            SDL_FreeSurface(inPart);
        }
}
