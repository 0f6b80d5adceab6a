// The engine demo scene, checked on captured pixels: background, text in three scripts, the
// picture, and the routine that moves it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

struct Shot {
    SDL_Surface* s = nullptr;
    explicit Shot(const std::filesystem::path& file) {
        if (SDL_Surface* raw = IMG_Load(file.string().c_str())) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Shot() { SDL_FreeSurface(s); }
    SDL_Color at(int x, int y) const {
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Pixels in the box that are dark navy (text and outlines).
    int darkIn(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                SDL_Color c = at(x, y);
                if (c.r < 90 && c.g < 110 && c.b < 150) ++n;
            }
        return n;
    }
};

}  // namespace

TEST(EngineDemoTest, CapturedFrameShowsTextPictureAndMotion) {
    testsupport::HeadlessEngine h({.builtInAssets = true});
    ASSERT_TRUE(SceneManager::loadNow("EngineDemo"));
    SceneObject* shark = World::current()->find("Shark");
    ASSERT_NE(shark, nullptr);
    h.step(60);
    auto first = h.engine().screenRectOf(shark);
    auto file = h.data().path() / "demo.png";
    ASSERT_TRUE(h.engine().capture(file));
    Shot shot(file);
    ASSERT_NE(shot.s, nullptr);
    EXPECT_EQ(shot.s->w, 1280);
    SDL_Color bg = shot.at(5, 5);
    EXPECT_EQ(bg.r, 0x8f);
    EXPECT_EQ(bg.g, 0xd3);
    EXPECT_EQ(bg.b, 0xf4);
    // Three lines of text across the top third: each line band holds text pixels.
    EXPECT_GT(shot.darkIn(300, 50, 980, 110), 800) << "Korean line";
    EXPECT_GT(shot.darkIn(300, 135, 980, 195), 800) << "Japanese line";
    EXPECT_GT(shot.darkIn(300, 220, 980, 280), 800) << "English line";
    ASSERT_TRUE(first.has_value());
    int teal = 0, area = 0;
    for (int y = static_cast<int>(first->y); y < static_cast<int>(first->y + first->h); ++y)
        for (int x = static_cast<int>(first->x); x < static_cast<int>(first->x + first->w); ++x, ++area) {
            SDL_Color c = shot.at(x, y);
            if (c.g > c.r + 60 && c.g > 150 && c.b < c.g) ++teal;
        }
    EXPECT_GT(teal, area / 5) << "the shark's teal body";
    h.step(30);
    auto later = h.engine().screenRectOf(shark);
    ASSERT_TRUE(later.has_value());
    EXPECT_GT(std::abs(later->x - first->x), 40.0f) << "the routine moves it";
}

// A mover whose time is zero or negative still waits a frame per way: the frames go on, and it
// swings between its two points instead of holding the first frame for ever.
TEST(EngineDemoTest, AMoverWithoutTimeStillLetsFramesGoOn) {
    testsupport::HeadlessEngine h;
    for (const char* seconds : {"0", "-2.5", "1e-30"}) {
        SCOPED_TRACE(seconds);
        auto t = Template::fromJson(Json::parse(std::string(R"({"object":{"name":"Fish","components":[
            {"type":"DemoMover","from":[-3,0,0],"to":[3,0,0],"seconds":)") +
                                                seconds + "}]}}"),
                                    "mover");
        SceneObject* o = t->instantiate();
        ASSERT_TRUE(o);
        h.step();
        float first = o->position().x;
        h.step();
        EXPECT_NE(o->position().x, first) << "it goes back and forth, a way a frame";
        SceneObject::destroy(o);
        h.step();
    }
}
