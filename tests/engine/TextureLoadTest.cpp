// Pictures from files are decoded when first drawn or read, not when loaded; window renderers let
// CPU copies go that they no longer need.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/QuadList.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct TextureLoadTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    fs::path dir = fs::temp_directory_path() / ("pp-texture-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        Texture::setReleasePixels(false);
        fs::remove_all(dir);
    }
    // Red of the pixel at (x, y) after drawing `t` over (0, 0, w, h) in a renderer that draws as a
    // window on the CPU does (copies at the drawn size), in two frames so the copies are made.
    int redDrawnAt(const std::shared_ptr<Texture>& t, float w, float ht, bool sizedCopies = true) {
        Renderer r = Renderer::headless(64, 64, sizedCopies);
        for (int frame = 0; frame < 3; ++frame) {
            DrawList l = testsupport::listOf({{t, {0, 0, w, ht}}});
            r.clear({0, 0, 0, 1});
            r.drawItems(l);
            h.step();
        }
        return static_cast<uint8_t*>(r.snapshot()->surface()->pixels)[0];
    }
    int warningsAbout(const std::string& file) {
        int n = 0;
        for (const auto& e : Trace::since(0))
            if (e.kind == "log" && e.data.value("text", "").find(file) != std::string::npos) ++n;
        return n;
    }
    fs::path writePng(const char* name, int w, int h, uint8_t red) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, red, 20, 30, 255));
        fs::path p = dir / name;
        IMG_SavePNG(s, p.string().c_str());
        SDL_FreeSurface(s);
        return p;
    }
};

}  // namespace

TEST_F(TextureLoadTest, APngIsDecodedWhenFirstReadOrDrawn) {
    auto t = Texture::loadFromFile(writePng("a.png", 30, 20, 200));
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->hasPixels());
    EXPECT_EQ(t->width(), 30);
    EXPECT_EQ(t->height(), 20);
    EXPECT_FLOAT_EQ(t->nativeSize().x, 15);  // built-in art is at density 2

    // Drawing uploads the pixels without keeping a CPU copy.
    Renderer r = Renderer::headless(8, 8);
    ASSERT_TRUE(r.backend()->createPicture(*t));
    EXPECT_FALSE(t->hasPixels());
    // Code that reads pixels gets them.
    SDL_Surface* s = t->surface();
    ASSERT_TRUE(s);
    EXPECT_EQ(static_cast<uint8_t*>(s->pixels)[0], 200);
    EXPECT_FLOAT_EQ(t->alphaAt(29, 19), 1.0f);
}

TEST_F(TextureLoadTest, ABrokenPngIsLoggedOnceAndDrawsNothing) {
    fs::path good = writePng("b.png", 16, 16, 10);
    // The header (size) is intact, the picture data is cut off.
    fs::path bad = dir / "broken.png";
    {
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(bad, std::ios::binary) << bytes.substr(0, 40);
    }
    auto t = Texture::loadFromFile(bad);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 16);
    Renderer r = Renderer::headless(8, 8);
    EXPECT_FALSE(r.backend()->createPicture(*t));
    EXPECT_FALSE(r.backend()->createPicture(*t));
    EXPECT_EQ(t->surface(), nullptr);
    EXPECT_FLOAT_EQ(t->alphaAt(1, 1), 0.0f);
    int warnings = 0;
    for (const auto& e : Trace::since(0)) {
        if (e.kind != "log") continue;
        std::string line = e.data.value("text", "");
        if (line.find("Cannot load picture") != std::string::npos && line.find("broken.png") != std::string::npos)
            ++warnings;
    }
    EXPECT_EQ(warnings, 1);
}

TEST_F(TextureLoadTest, WindowRenderersLetCpuCopiesGo) {
    Texture::setReleasePixels(true);
    Renderer r = Renderer::headless(8, 8);
    // Pixels made in memory: gone once the renderer has them; the size stays.
    auto made = Texture::solid(12, 6, {1, 0, 0, 1});
    ASSERT_TRUE(r.backend()->createPicture(*made));
    EXPECT_FALSE(made->hasPixels());
    EXPECT_EQ(made->width(), 12);
    EXPECT_EQ(made->height(), 6);
    EXPECT_TRUE(r.backend()->createPicture(*made));

    // Pixels read from a file: let go after a while without reads, decoded again when read again.
    auto file = Texture::loadFromFile(writePng("c.png", 10, 10, 99));
    ASSERT_TRUE(file->surface());
    Texture::releaseIdlePixels(Time::realtimeSinceStartup());
    EXPECT_TRUE(file->hasPixels());
    Texture::releaseIdlePixels(Time::realtimeSinceStartup() + Texture::kIdlePixelSeconds + 1);
    EXPECT_FALSE(file->hasPixels());
    ASSERT_TRUE(file->surface());
    EXPECT_EQ(static_cast<uint8_t*>(file->surface()->pixels)[0], 99);
}

// A large picture may come with its half-size rendering, "b.half.png": a window drawing the whole
// picture at that size or smaller decodes that file; anything larger, headless frames and pixel
// readers keep to the full-size file. A half-size file of the wrong size or broken is left aside.
TEST_F(TextureLoadTest, AWindowDrawsFromTheHalfSizeFileWhereItServes) {
    auto t = Texture::loadFromFile(writePng("big.png", 40, 20, 200));
    writePng("big.half.png", 20, 10, 50);
    t = Texture::loadFromFile(dir / "big.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 40);
    EXPECT_EQ(t->halfWidth(), 20);
    struct Case {
        const char* what;
        float w, h;
        bool sizedCopies;
        int red;
    } cases[] = {
        {"at the half size, 1:1", 20, 10, true, 50},
        {"smaller than the half size", 12, 6, true, 50},
        {"larger than the half size", 30, 15, true, 200},
        {"headless frames draw the full-size file", 20, 10, false, 200},
    };
    for (const auto& c : cases) EXPECT_EQ(redDrawnAt(t, c.w, c.h, c.sizedCopies), c.red) << c.what;
    EXPECT_EQ(static_cast<uint8_t*>(t->surface()->pixels)[0], 200) << "readers get the full-size pixels";

    writePng("odd.png", 40, 20, 200);
    writePng("odd.half.png", 25, 10, 50);
    auto odd = Texture::loadFromFile(dir / "odd.png");
    EXPECT_EQ(odd->halfWidth(), 0);
    EXPECT_EQ(redDrawnAt(odd, 20, 10), 200);
    EXPECT_EQ(warningsAbout("odd.half.png"), 1);

    // The header says half size, the data is cut off: logged once, the full-size file draws.
    writePng("cut.png", 40, 20, 200);
    fs::path half = writePng("cut.half.png", 20, 10, 50);
    fs::resize_file(half, 40);
    auto cut = Texture::loadFromFile(dir / "cut.png");
    EXPECT_EQ(cut->halfWidth(), 20);
    EXPECT_EQ(redDrawnAt(cut, 20, 10), 200);
    EXPECT_EQ(redDrawnAt(cut, 20, 10), 200);
    EXPECT_EQ(warningsAbout("cut.half.png"), 1);
}

// Pictures decoded ahead on worker threads give the same pixels as decoding where they are read
// or drawn; a broken file among them is still logged once and reads as nothing.
TEST_F(TextureLoadTest, PicturesDecodedAheadReadAndDrawAsBefore) {
    std::vector<std::shared_ptr<Texture>> pics;
    for (int i = 0; i < 6; ++i)
        pics.push_back(Texture::loadFromFile(writePng(("p" + std::to_string(i) + ".png").c_str(), 40, 20, 30 + i)));
    writePng("p0.half.png", 20, 10, 7);
    pics[0] = Texture::loadFromFile(dir / "p0.png");
    fs::path bad = writePng("bad.png", 40, 20, 1);
    fs::resize_file(bad, 40);
    pics.push_back(Texture::loadFromFile(bad));

    std::vector<std::pair<Texture*, bool>> wanted;
    for (auto& p : pics) wanted.emplace_back(p.get(), false);
    wanted[0].second = true;      // the half-size file
    wanted.push_back(wanted[1]);  // listed twice
    wanted.push_back(wanted[0]);
    wanted.emplace_back(pics[2].get(), true);  // wanted both ways: full size serves both
    Texture::decodeAhead(wanted);
    for (auto& p : pics) EXPECT_FALSE(p->hasPixels()) << "waiting, not yet read";
    for (int i = 1; i < 6; ++i) {
        ASSERT_TRUE(pics[i]->surface());
        EXPECT_EQ(static_cast<uint8_t*>(pics[i]->surface()->pixels)[0], 30 + i);
    }
    EXPECT_EQ(redDrawnAt(pics[0], 20, 10), 7);
    EXPECT_EQ(pics[6]->surface(), nullptr);
    EXPECT_EQ(warningsAbout("bad.png"), 1);
}
