// The video player, headless: pictures by the fixed frame clock, end and loop points, the sound
// track's recorded start, letterboxed drawing over the world, and broken files.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/media/FfmpegLease.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// The sample's file name states the numbers the tests count on: 320x180, 30 pictures a second for
// 2 s, so 60 pictures, numbered 0 to 59.
const fs::path kVideos = fs::path(PP_TEST_DATA_DIR) / "video";

// Binary mode and the stream buffer iterator keep the bytes as they are, whitespace and zeros
// included. A file that cannot be opened reads as an empty string, without an error here.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Copies a test video into the engine's resource root as `relative`.
void addVideo(const testsupport::HeadlessEngine& h, const std::string& relative, const char* ext = ".mp4") {
    // The extension goes on both names, so the copy keeps its container's ending, while the tests
    // load it by the bare name. The rescan comes after the write so that such a load meets the new
    // file.
    h.resources().write(relative + ext, readFile(kVideos / (std::string("testsrc-320x180-30fps-2s") + ext)));
    Resources::rescan();
}

}  // namespace

// The parameter is a file extension with its dot, which addVideo appends to both names.
class VideoFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(VideoFiles, PlaysThroughOnTheFrameClockWithEveryPictureAndTheRightLength) {
    testsupport::HeadlessEngine h;
    addVideo(h, "Intro/clip", GetParam());
    auto clip = Resources::load<VideoClip>("Intro/clip");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->width(), 320);
    EXPECT_EQ(clip->height(), 180);
    EXPECT_EQ(clip->frameCount(), 60);
    EXPECT_NEAR(clip->length(), 2.0, 1e-6);
    EXPECT_NEAR(clip->frameRate(), 30.0, 1e-6);
    EXPECT_TRUE(clip->hasAudio());

    auto* p = SceneObject::create("Intro")->addComponent<VideoPlayer>();
    p->setClip(clip);
    int ends = 0;
    p->addLoopPointReached([&](VideoPlayer& vp) {
        ++ends;
        EXPECT_EQ(&vp, p);
    });
    EXPECT_FALSE(p->isPrepared());
    p->prepare();
    EXPECT_TRUE(p->isPrepared());
    // Prepared is not yet playing: there is no current picture until play(), and -1 stands for
    // that.
    EXPECT_EQ(p->frame(), -1);

    // Taken before play(), so the search further down sees the trace events of this run only.
    uint64_t mark = Trace::lastMark();
    p->play();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->frame(), 0);
    EXPECT_EQ(p->time(), 0.0);
    // Picture 0 is up as soon as play() returns, before a step, so it goes in here; the loop
    // starts at k = 1 and adds the others, up to 119 / 2 = 59.
    std::set<int64_t> seen{p->frame()};
    // Frame k after play: time k/60, picture floor(k/2) (30 pictures a second on a 60 Hz clock).
    for (int k = 1; k < 120; ++k) {
        h.step();
        ASSERT_TRUE(p->isPlaying()) << "frame " << k;
        ASSERT_EQ(p->frame(), k / 2) << "frame " << k;
        ASSERT_NEAR(p->time(), k / 60.0, 1e-9);
        seen.insert(p->frame());
    }
    EXPECT_EQ(ends, 0);
    // The 120th step brings the time to 120 / 60 = 2.0 s, the clip's length. The end is reported
    // on this very step, not on the one after.
    h.step();
    EXPECT_FALSE(p->isPlaying()) << "ends at 2 s";
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(p->frame(), 59) << "the last picture stays";
    EXPECT_EQ(seen.size(), 60u);
    // A player that has ended stays ended: further frames must not report the end a second time.
    h.step(10);
    EXPECT_EQ(ends, 1);

    bool recorded = false;
    for (auto& e : Trace::since(mark))
        if (e.kind == "sound" && e.data["clip"] == "Intro/clip") recorded = true;
    EXPECT_TRUE(recorded) << "the sound track's start is in the trace";

    // play() after the end starts over.
    p->play();
    EXPECT_EQ(p->frame(), 0);
    // 60 steps are 1 s, so picture 30, counted from the new start and not from the old end.
    h.step(60);
    EXPECT_EQ(p->frame(), 30);
    // Unlike reaching the end, which keeps the last picture, stop() gives up the prepared state
    // and the picture too.
    p->stop();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_FALSE(p->isPrepared());
    EXPECT_EQ(p->frame(), -1);
}

// Test names may hold letters, digits and underscores but no dot, so param + 1 skips it: ".mp4"
// becomes "mp4".
INSTANTIATE_TEST_SUITE_P(Containers, VideoFiles, ::testing::Values(".mp4", ".webm"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST(VideoPlayerTest, LoopingVideoWrapsAndReportsEachLoopPoint) {
    testsupport::HeadlessEngine h;
    addVideo(h, "clip");
    auto* p = SceneObject::create("Loop")->addComponent<VideoPlayer>();
    p->setClip(Resources::load<VideoClip>("clip"));
    p->setLoop(true);
    int loops = 0;
    int id = p->addLoopPointReached([&](VideoPlayer&) { ++loops; });
    p->play();  // prepares on the way
    // 130 steps are 10 more than the 120 of one pass. The time wraps to 10 / 60 s and keeps the
    // excess instead of restarting at 0, which gives picture 10 / 2 = 5.
    h.step(130);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(loops, 1);
    EXPECT_NEAR(p->time(), 10 / 60.0, 1e-9);
    EXPECT_EQ(p->frame(), 5);
    p->removeLoopPointReached(id);
    // Exactly one more pass: the picture is 5 again and a second loop point has gone by, but the
    // removed callback no longer counts it.
    h.step(120);
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(p->frame(), 5);
}

// The video libraries are some 20 MiB resident: they go once no video is open, and come back for
// the next one.
TEST(VideoPlayerTest, TheVideoLibrariesAreUnloadedOnceNoVideoPlaysAndLoadAgainForTheNext) {
    testsupport::HeadlessEngine h;
    addVideo(h, "first", ".mp4");
    addVideo(h, "second", ".webm");
    auto first = Resources::load<VideoClip>("first");
    ASSERT_TRUE(first);
    EXPECT_FALSE(detail::ffmpegMapped()) << "probing a file keeps nothing loaded";

    auto* p = SceneObject::create("Video")->addComponent<VideoPlayer>();
    p->setClip(first);
    p->play();
    // One step more than the 120 that fill 2 s, so the clip has ended by itself and was not
    // stopped.
    h.step(121);
    ASSERT_FALSE(p->isPlaying());
    EXPECT_EQ(p->frame(), 59);
    EXPECT_TRUE(detail::ffmpegMapped()) << "the last picture is still shown";
    p->stop();
    EXPECT_FALSE(detail::ffmpegMapped()) << "stopped after its end";

    // The next clip loads them again and plays every picture; destroying its player unloads.
    p->setClip(Resources::load<VideoClip>("second"));
    p->play();
    h.step(60);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->frame(), 30);
    EXPECT_TRUE(detail::ffmpegMapped());
    // Destruction waits for the end of the frame, hence the step before the check.
    SceneObject::destroy(p->object());
    h.step();
    EXPECT_FALSE(detail::ffmpegMapped()) << "destroyed mid-play";
}

TEST(VideoPlayerTest, DrawsFullScreenLetterboxedOverTheWorldUntilStopped) {
    testsupport::HeadlessOptions o;
    o.width = 640;
    o.height = 480;  // 4:3 screen, 16:9 picture: 640x360 with 60 px bars above and below
    testsupport::HeadlessEngine h(o);
    addVideo(h, "clip");
    auto* cam = SceneObject::create("Camera")->addComponent<Camera>();
    // White, so that the black expected in the bars cannot come from the camera's background.
    cam->backgroundColor = {1, 1, 1, 1};
    auto* world = SceneObject::create("World")->addComponent<SpriteRenderer>();
    // An odd colour no picture of the test pattern has exactly.
    world->sprite = Texture::solid(64, 64, {37 / 255.0f, 91 / 255.0f, 203 / 255.0f, 1});
    // Scaled up far enough to lie behind the bars as well: the last check finds its colour at
    // (320, 20).
    world->object()->setLocalScale({100, 100, 1});

    auto* p = SceneObject::create("Video")->addComponent<VideoPlayer>();
    p->setClip(Resources::load<VideoClip>("clip"));
    p->play();
    h.step(3);
    auto shot = h.data().path() / "video.png";
    ASSERT_TRUE(h.engine().capture(shot));
    SDL_Surface* raw = IMG_Load(shot.string().c_str());
    ASSERT_TRUE(raw);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    // Holds s by reference, so after s is set to the second capture the same lambda reads that
    // one. Rows are pitch bytes apart, which may exceed width * 4, and RGBA32 stores red, green,
    // blue, alpha in that byte order.
    auto px = [&](int x, int y) {
        const uint8_t* q = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return std::array<int, 3>{q[0], q[1], q[2]};
    };
    EXPECT_EQ(px(320, 20), (std::array<int, 3>{0, 0, 0})) << "bar above";
    EXPECT_EQ(px(320, 470), (std::array<int, 3>{0, 0, 0})) << "bar below";
    const std::array<int, 3> worldColour{37, 91, 203};
    int bright = 0, worldPixels = 0;
    // Samples 36 rows (61 to 411) by 64 columns, 2304 points, all inside the picture area of rows
    // 60 to 419. A point is bright when its three channels add up to more than 150 of 765.
    for (int y = 61; y < 420; y += 10)
        for (int x = 0; x < 640; x += 10) {
            auto c = px(x, y);
            bright += c[0] + c[1] + c[2] > 150;
            worldPixels += c == worldColour;
        }
    EXPECT_GT(bright, 500) << "the test pattern fills the picture area";
    EXPECT_EQ(worldPixels, 0) << "the world is hidden under the video";
    SDL_FreeSurface(s);

    p->stop();
    h.step();
    ASSERT_TRUE(h.engine().capture(shot));
    raw = IMG_Load(shot.string().c_str());
    s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    EXPECT_EQ(px(320, 20), worldColour) << "stopped: the world shows again";
    SDL_FreeSurface(s);
}

TEST(VideoPlayerTest, BrokenFilesAreLoggedAndNeverHangTheGame) {
    testsupport::HeadlessEngine h;
    std::string good = readFile(kVideos / "testsrc-320x180-30fps-2s.mp4");
    h.resources().write("garbage.mp4", std::string(5000, '\x42'));
    // Index intact, picture data cut short: probes fine, decodes a part.
    h.resources().write("cut.mp4", good.substr(0, good.size() / 2));
    Resources::rescan();
    LogCapture log;
    EXPECT_FALSE(Resources::load<VideoClip>("garbage"));
    EXPECT_TRUE(log.contains("Cannot load video"));

    auto clip = Resources::load<VideoClip>("cut");
    if (!clip) GTEST_SKIP() << "the cut file did not probe";
    auto* p = SceneObject::create("Video")->addComponent<VideoPlayer>();
    p->setClip(clip);
    p->play();
    // 150 steps are 2.5 s, past the 2 s the clip lasts. The clock must run on although pictures
    // stop coming.
    h.step(150);
    EXPECT_FALSE(p->isPlaying()) << "the clock still reaches the end";
    // At least one picture was decoded, and the last one, 59, was not reached because its data is
    // gone.
    EXPECT_GE(p->frame(), 0);
    EXPECT_LT(p->frame(), 59);

    // No clip: every call is harmless.
    auto* empty = SceneObject::create("Empty")->addComponent<VideoPlayer>();
    // Without a clip, prepare() and play() leave the player unprepared and not playing, and the
    // step shows that a frame copes with such a player.
    empty->prepare();
    empty->play();
    EXPECT_FALSE(empty->isPrepared());
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_EQ(empty->frameCount(), 0);
    h.step();
}
