// A parent's own photos, from file to kept board: every format we read comes out upright and
// framed in the middle, bad files are refused with their reason before anything is written, the
// kept files are private and appear whole, the limit holds, removal leaves nothing behind, and
// the jigsaw finds the photos after its built-in boards.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/Files.h"
#include "engine/render/Texture.h"
#include "game/photos/JigsawBoards.h"
#include "game/photos/PhotoBoard.h"
#include "game/photos/PhotoDecode.h"
#include "game/photos/PhotoLibs.h"
#include "game/photos/PhotoStore.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/TestPhotos.h"

namespace fs = std::filesystem;
using namespace game::photos;
using testphotos::Bytes;
using testphotos::near;
using testphotos::pixelOf;

namespace {

std::vector<std::string> entries(const fs::path& folder) { return eng::Files::list(folder); }

int modeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return static_cast<int>(st.st_mode & 0777);
}

std::string readAll(const fs::path& p) { return eng::Files::readText(p).value_or(""); }

// The board's four quadrants show the upright pattern's colours.
void expectUpright(const fs::path& board, const std::string& what) {
    int w = 0, h = 0;
    EXPECT_TRUE(near(pixelOf(board, 480, 300, &w, &h), testphotos::kTopLeft)) << what;
    EXPECT_EQ(w, kBoardWidth) << what;
    EXPECT_EQ(h, kBoardHeight) << what;
    EXPECT_TRUE(near(pixelOf(board, 1440, 300), testphotos::kTopRight)) << what;
    EXPECT_TRUE(near(pixelOf(board, 480, 900), testphotos::kBottomLeft)) << what;
    EXPECT_TRUE(near(pixelOf(board, 1440, 900), testphotos::kBottomRight)) << what;
}

}  // namespace

TEST(PhotoImportTest, EveryFormatIsKeptUprightAsBoardTwinAndCard) {
    testsupport::TempDir dir;
    PhotoStore store(dir.path() / "photos");
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"upright.jpg", testphotos::jpeg(1600, 1000)},
        {"quarter-clockwise.jpg", testphotos::jpeg(1600, 1000, 6)},
        {"upside-down.jpg", testphotos::jpeg(1600, 1000, 3)},
        {"quarter-anticlockwise.jpg", testphotos::jpeg(1600, 1000, 8)},
        // Progressive, and tall: its middle band is decoded alone (rows skipped, columns cropped).
        {"progressive.jpg", testphotos::jpeg(3200, 3200, 6, 80, true)},
        {"plain.png", testphotos::png(1600, 1000)},
        {"deep.png", testphotos::png(1600, 1000, true, false)},
        {"plain.webp", testphotos::webp(1600, 1000)},
        {"animated.webp", testphotos::animatedWebp(1600, 1000)},
    };
    Bytes heic = testphotos::heic(1600, 1000);
    if (!heic.empty()) cases.push_back({"phone.heic", heic});
    for (const Case& c : cases) {
        fs::path file = dir.path() / c.name;
        testphotos::write(file, c.bytes);
        AddResult r = store.addFile(file);
        ASSERT_EQ(r.error, PhotoError::None) << c.name;
        fs::path folder = store.folder() / r.id;
        expectUpright(folder / "board.png", c.name);
        int w = 0, h = 0;
        EXPECT_TRUE(near(pixelOf(folder / "board.half.png", 240, 150, &w, &h), testphotos::kTopLeft)) << c.name;
        EXPECT_EQ(w, kBoardWidth / 2);
        EXPECT_EQ(h, kBoardHeight / 2);
        EXPECT_TRUE(near(pixelOf(folder / "thumb.png", 150, 100, &w, &h), testphotos::kTopLeft)) << c.name;
        EXPECT_EQ(w, kThumbWidth);
        EXPECT_EQ(h, kThumbHeight);
        // Private, and nothing of the original kept beside the three pictures.
        EXPECT_EQ(modeOf(folder), 0700) << c.name;
        for (const char* f : {"board.png", "board.half.png", "thumb.png"}) EXPECT_EQ(modeOf(folder / f), 0600) << f;
        EXPECT_EQ(entries(folder).size(), 3u) << c.name;
        // The format's libraries are let go once it is read; the next picture loads them again.
        EXPECT_FALSE(game::photos::photoLibrariesLeased()) << c.name;
    }
    EXPECT_EQ(store.count(), static_cast<int>(cases.size()));
}

TEST(PhotoImportTest, TransparencyLiesOverWhiteAndAnOddShapeKeepsItsMiddle) {
    testsupport::TempDir dir;
    PhotoStore store(dir.path() / "photos");
    // Alpha 0 in the left quarter of a 16-bit RGBA picture.
    fs::path clear = dir.path() / "clear.png";
    testphotos::write(clear, testphotos::png(1600, 1000, true, true));
    AddResult r = store.addFile(clear);
    ASSERT_EQ(r.error, PhotoError::None);
    EXPECT_TRUE(near(pixelOf(store.folder() / r.id / "board.png", 100, 300), {255, 255, 255}, 4));

    // A tall picture: the 16:10 box is its middle band, so the board shows the band where the
    // quadrants meet: top half still the top colours, bottom half the bottom ones.
    fs::path tall = dir.path() / "tall.jpg";
    testphotos::write(tall, testphotos::jpeg(1000, 3000));
    r = store.addFile(tall);
    ASSERT_EQ(r.error, PhotoError::None);
    expectUpright(store.folder() / r.id / "board.png", "tall");
}

TEST(PhotoImportTest, AColourProfileIsBroughtToSrgb) {
    testsupport::TempDir dir;
    PhotoStore store(dir.path() / "photos");
    testphotos::Bytes icc = testphotos::swappedPrimariesProfile();
    for (auto [name, bytes] : {std::pair{"profiled.jpg", testphotos::jpegWithProfile(1600, 1000, icc)},
                               std::pair{"profiled.png", testphotos::pngWithProfile(1600, 1000, icc)}}) {
        fs::path file = dir.path() / name;
        testphotos::write(file, bytes);
        AddResult r = store.addFile(file);
        ASSERT_EQ(r.error, PhotoError::None) << name;
        // The pattern's red quadrant holds pixels the profile says are blue, and the blue one red.
        testphotos::Rgb tl = pixelOf(store.folder() / r.id / "board.png", 480, 300);
        testphotos::Rgb bl = pixelOf(store.folder() / r.id / "board.png", 480, 900);
        EXPECT_GT(tl.b, tl.r + 60) << name;
        EXPECT_GT(bl.r, bl.b + 60) << name;
    }
}

TEST(PhotoImportTest, BadFilesAreRefusedWithTheirReasonAndNothingKeptIsTouched) {
    testsupport::TempDir dir;
    PhotoStore store(dir.path() / "photos");
    fs::path good = dir.path() / "good.jpg";
    testphotos::write(good, testphotos::jpeg(1600, 1000));
    AddResult first = store.addFile(good);
    ASSERT_EQ(first.error, PhotoError::None);
    std::string before = readAll(store.folder() / first.id / "board.png");

    Bytes jpg = testphotos::jpeg(1600, 1000), pngBytes = testphotos::png(1600, 1000);
    Bytes cutJpeg(jpg.begin(), jpg.begin() + static_cast<long>(jpg.size() / 3));
    Bytes cutPng(pngBytes.begin(), pngBytes.begin() + static_cast<long>(pngBytes.size() / 3));
    Bytes garbledPng = pngBytes;
    for (size_t i = 40; i < garbledPng.size(); i += 7) garbledPng[i] ^= 0x5a;
    Bytes text = {'h', 'e', 'l', 'l', 'o', '\n'};
    struct Case {
        const char* name;
        Bytes bytes;
        PhotoError expected;
    };
    const std::vector<Case> cases = {
        {"notes.txt", text, PhotoError::NotPicture},
        {"empty.jpg", {}, PhotoError::NotPicture},
        {"cut.jpg", cutJpeg, PhotoError::Corrupt},
        {"cut.png", cutPng, PhotoError::Corrupt},
        {"garbled.png", garbledPng, PhotoError::Corrupt},
        {"small.jpg", testphotos::jpeg(639, 400), PhotoError::TooSmall},
        {"short.png", testphotos::png(800, 399), PhotoError::TooSmall},
        // Upright it is 400 wide: too narrow, though stored 400 high.
        {"turned-small.jpg", testphotos::jpeg(400, 800, 6), PhotoError::TooSmall},
        {"bomb.jpg", testphotos::jpegHeaderOnly(60000, 60000), PhotoError::TooLarge},
        {"bomb.png", testphotos::pngHeaderOnly(20000, 20000), PhotoError::TooLarge},
    };
    for (const Case& c : cases) {
        fs::path file = dir.path() / c.name;
        testphotos::write(file, c.bytes);
        AddResult r = store.addFile(file);
        EXPECT_EQ(r.error, c.expected) << c.name << ": " << errorName(r.error);
        EXPECT_TRUE(r.id.empty()) << c.name;
    }
    EXPECT_EQ(store.addFile(dir.path() / "missing.jpg").error, PhotoError::Unreadable);
    EXPECT_EQ(store.addFile(dir.path()).error, PhotoError::NotPicture);  // a folder

    EXPECT_EQ(entries(store.folder()), std::vector<std::string>{first.id});
    EXPECT_EQ(readAll(store.folder() / first.id / "board.png"), before);
}

TEST(PhotoImportTest, BigPhotosAreDecodedAtTheSmallestScaleThatCoversTheBoard) {
    Bytes big = testphotos::jpeg(6000, 4000, 6, 70);
    DecodeResult d = decodePhoto(big, kBoardWidth, kBoardHeight);
    ASSERT_EQ(d.error, PhotoError::None);
    EXPECT_EQ(d.sourceWidth, 6000);
    EXPECT_EQ(d.sourceHeight, 4000);
    int cw = 0, ch = 0;
    boardCrop(d.image.uprightWidth(), d.image.uprightHeight(), cw, ch);
    EXPECT_GE(cw, kBoardWidth);
    EXPECT_GE(ch, kBoardHeight);
    // 3/8 of the size is the smallest of libjpeg-turbo's scales whose crop still covers the board.
    EXPECT_LE(d.image.uprightWidth(), 6000 * 3 / 8 + 1);
    // For the default framing only the middle band is decoded (to a block's size).
    DecodeResult band = decodePhoto(testphotos::jpeg(4000, 6000, 6, 70), kBoardWidth, kBoardHeight, true);
    ASSERT_EQ(band.error, PhotoError::None);
    EXPECT_GE(band.image.uprightHeight(), kBoardHeight);
    EXPECT_LE(band.image.uprightHeight(), 2500 / 2 + 16);  // of the 3000 a whole decode gives

    DecodeResult w = decodePhoto(testphotos::webp(4000, 2500), kBoardWidth, kBoardHeight);
    ASSERT_EQ(w.error, PhotoError::None);
    EXPECT_GE(w.image.width, kBoardWidth);
    EXPECT_LT(w.image.width, 2000);
}

TEST(PhotoImportTest, TheFramingMovesAndZoomsWithinThePicture) {
    struct Case {
        Crop in;
        CropBox expected;
    };
    // A 2000 x 1000 picture: its largest 16:10 box is 1600 x 1000.
    const Case cases[] = {
        {{0.5, 0.5, 1}, {200, 0, 1600, 1000}},     // the middle by default
        {{0.0, 0.0, 1}, {0, 0, 1600, 1000}},       // moved past the left edge: stops at it
        {{1.0, 0.5, 1}, {400, 0, 1600, 1000}},     // and the right one
        {{0.5, 0.5, 0.2}, {200, 0, 1600, 1000}},   // no zooming out past the largest box
        {{0.5, 0.5, 2}, {600, 250, 800, 500}},     // zoomed in about the centre
        {{0.5, 0.5, 100}, {800, 375, 400, 250}},   // up to 4 times
        {{0.99, 0.99, 2}, {1200, 500, 800, 500}},  // zoomed into the corner
    };
    for (const Case& c : cases) {
        CropBox b = cropBox(2000, 1000, c.in);
        EXPECT_NEAR(b.x, c.expected.x, 0.5) << c.in.cx << "," << c.in.cy << " x" << c.in.zoom;
        EXPECT_NEAR(b.y, c.expected.y, 0.5);
        EXPECT_NEAR(b.w, c.expected.w, 0.5);
        EXPECT_NEAR(b.h, c.expected.h, 0.5);
    }
    // A framed board shows only what the box holds: the top-right quadrant.
    testsupport::TempDir dir;
    PhotoStore store(dir.path() / "photos");
    DecodeResult d = decodePhoto(testphotos::jpeg(1600, 1000, 6), kBoardWidth, kBoardHeight);
    ASSERT_EQ(d.error, PhotoError::None);
    AddResult r = store.add(d.image, Crop{0.75, 0.25, 2.2});
    ASSERT_EQ(r.error, PhotoError::None);
    for (auto [x, y] : {std::pair{10, 10}, {1910, 10}, {10, 1190}, {1910, 1190}})
        EXPECT_TRUE(near(pixelOf(store.folder() / r.id / "board.png", x, y), testphotos::kTopRight)) << x << "," << y;
}

TEST(PhotoImportTest, TheLimitRemovalAndAFullDiskKeepEveryKeptPhotoWhole) {
    testsupport::TempDir dir;
    PhotoStore store(dir.path() / "photos");
    fs::path good = dir.path() / "good.png";
    testphotos::write(good, testphotos::png(800, 500));
    AddResult a = store.addFile(good), b = store.addFile(good);
    ASSERT_EQ(a.error, PhotoError::None);
    ASSERT_EQ(b.error, PhotoError::None);
    EXPECT_LT(a.id, b.id);

    // A full disk (the file-size limit stands in for it): refused, and nothing half-written stays.
    std::string before = readAll(store.folder() / a.id / "board.png");
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    AddResult full = store.addFile(good);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(full.error, PhotoError::DiskFull);
    EXPECT_EQ(entries(store.folder()), (std::vector<std::string>{a.id, b.id}));
    EXPECT_EQ(readAll(store.folder() / a.id / "board.png"), before);

    // Removal takes the photo's every file; an unknown or malformed id removes nothing.
    EXPECT_TRUE(store.remove(a.id));
    EXPECT_FALSE(fs::exists(store.folder() / a.id));
    EXPECT_FALSE(store.remove(a.id));
    EXPECT_FALSE(store.remove("../photos"));
    EXPECT_EQ(entries(store.folder()), std::vector<std::string>{b.id});

    // 24 kept (the rest stand-ins): the next is refused before it is read.
    for (int i = 100; store.count() < kMaxPhotos; ++i) {
        fs::path p = store.folder() / ("p000" + std::to_string(i));
        fs::create_directories(p);
        std::ofstream(p / "board.png") << "x";
        std::ofstream(p / "thumb.png") << "x";
    }
    EXPECT_EQ(store.addFile(good).error, PhotoError::Full);
    EXPECT_EQ(store.count(), kMaxPhotos);
}

TEST(PhotoImportTest, PhotoBoardsFollowTheBuiltInOnesAndLoadLikeThem) {
    testsupport::HeadlessEngine h;  // its data folder is the photos' home
    PhotoStore store;
    ASSERT_EQ(store.folder(), eng::DataFolder::path() / "photos");
    using game::photos::JigsawBoards;
    EXPECT_EQ(JigsawBoards::Count(), JigsawBoards::kBuiltIn);
    EXPECT_EQ(JigsawBoards::Next(13), 0) << "without photos the last built-in board leads back to the first";
    DecodeResult d = decodePhoto(testphotos::png(800, 500), kBoardWidth, kBoardHeight);
    ASSERT_EQ(d.error, PhotoError::None);
    ASSERT_EQ(store.add(d.image, {}).error, PhotoError::None);
    ASSERT_EQ(store.add(d.image, {}).error, PhotoError::None);

    EXPECT_EQ(JigsawBoards::Count(), 16);
    const std::pair<int, int> next[] = {{12, 13}, {13, 14}, {14, 15}, {15, 0}};
    for (auto [from, to] : next) EXPECT_EQ(JigsawBoards::Next(from), to) << from;
    EXPECT_EQ(JigsawBoards::ThemeName(3, "dino_shark"), "dino_shark");
    EXPECT_EQ(JigsawBoards::ThemeName(14, ""), "own_photo");
    EXPECT_FALSE(JigsawBoards::Photo(16));

    // A photo board is a board picture like the built-in ones: same size and density, and its
    // half-size twin found by the engine.
    auto board = JigsawBoards::Load(15);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->width(), kBoardWidth);
    EXPECT_EQ(board->height(), kBoardHeight);
    EXPECT_FLOAT_EQ(board->density(), 2.0f);
    EXPECT_EQ(board->halfWidth(), kBoardWidth / 2);
    EXPECT_FALSE(JigsawBoards::Load(16));
}
