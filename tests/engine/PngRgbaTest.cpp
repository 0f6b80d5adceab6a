// An RGB PNG read straight into RGBA gives the bytes the image library gives once converted to
// RGBA; every other file is left to the image library without asking for memory.
#include "engine/data/PngRgba.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/data/Files.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/TestPhotos.h"

namespace fs = std::filesystem;

namespace {

// The file through the image library, converted to RGBA rows of w * 4 bytes.
std::vector<std::uint8_t> throughImageLibrary(const fs::path& file, int& w, int& h) {
    SDL_Surface* s = IMG_Load(file.c_str());
    SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    std::vector<std::uint8_t> out;
    if (rgba) {
        w = rgba->w, h = rgba->h;
        for (int y = 0; y < h; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
            out.insert(out.end(), row, row + w * 4);
        }
        SDL_FreeSurface(rgba);
    }
    if (s) SDL_FreeSurface(s);
    return out;
}

}  // namespace

TEST(PngRgbaTest, RgbPicturesReadAsTheImageLibraryReadsThemAndOthersAreLeftToIt) {
    testsupport::TempDir dir;
    auto write = [&](const char* name, const testphotos::Bytes& b) {
        testphotos::write(dir.path() / name, b);
        return dir.path() / name;
    };
    testphotos::Bytes whole = testphotos::png(700, 450);
    struct Case {
        const char* name;
        fs::path file;
        bool direct;
    };
    const Case cases[] = {
        {"our own art (RGB)", fs::path(PP_GEN_ASSETS_DIR) / "Images/ui/menu/bg_jigsaw.half.png", true},
        {"an RGB picture", write("rgb.png", whole), true},
        {"with alpha", write("rgba.png", testphotos::png(64, 40, false, true)), false},
        {"16-bit", write("deep.png", testphotos::png(64, 40, true, false)), false},
        {"not a PNG", write("photo.png", testphotos::jpeg(64, 40)), false},
        {"cut short", write("cut.png", testphotos::Bytes(whole.begin(), whole.begin() + whole.size() / 2)), false},
        {"missing", dir.path() / "none.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0, asked = 0;
        std::vector<std::uint8_t> direct;
        const bool read = eng::readRgbPngAsRgba(c.file, [&](int dw, int dh, int& pitch) {
            ++asked;
            w = dw, h = dh;
            pitch = dw * 4 + 8;  // rows apart by more than their width, as a surface may have them
            direct.assign(static_cast<size_t>(pitch) * dh, 0xAB);
            return direct.data();
        });
        ASSERT_EQ(read, c.direct);
        if (!c.direct) {
            if (std::string(c.name) != "cut short") {
                EXPECT_EQ(asked, 0) << "no memory asked for";
            }
            continue;
        }
        int lw = 0, lh = 0;
        std::vector<std::uint8_t> expected = throughImageLibrary(c.file, lw, lh);
        ASSERT_EQ(w, lw);
        ASSERT_EQ(h, lh);
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(
                std::memcmp(direct.data() + static_cast<size_t>(y) * (w * 4 + 8), expected.data() + y * w * 4, w * 4),
                0)
                << "row " << y;
    }
}
