// The start of the game from its first scene, through the real headless engine against the real
// local services on loopback: the intro video, the one-time consent, the title with its patching,
// the permission notice in Korea, and the main menu; a video that is missing or never gets ready
// still leads to the consent; the video follows the screen's shape and the device's language.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <sstream>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Files.h"
#include "engine/data/Preferences.h"
#include "engine/input/Input.h"
#include "engine/media/FfmpegLease.h"
#include "engine/render/Screen.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/video/VideoPlayer.h"
#include "game/app/GameStartup.h"
#include "game/base/ParentSettings.h"
#include "game/host/KVSceneController.h"
#include "game/intro/IntroScript.h"
#include "game/patcher/KVPatchDataContainer.h"
#include "game/patcher/KVPatcherLocalFileManager.h"
#include "game/patcher/KVPatcherModule.h"
#include "game/permission/KVPermissionNotice.h"
#include "game/permission/PolicyPopup.h"
#include "game/scenes/TitleScene.h"
#include "platform/SystemDialog.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/ServicesProcess.h"
#include "tests/support/Taps.h"

using namespace Kestrova::Util;
using nlohmann::json;

namespace {

// Binary mode keeps the bytes unchanged, so positions found in the clip match those in the file. A
// file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The test clip with its picture data zeroed: it probes as a video but has nothing to show.
std::string clipWithoutPictures() {
    std::string clip = readFile(std::filesystem::path(PP_SOURCE_DIR) / "tests/data/video/testsrc-320x180-30fps-2s.mp4");
    // In an MP4 file the media data sits in a box whose four-letter type is "mdat", right after
    // the box's four-byte size.
    auto at = clip.find("mdat");
    // A hit closer than four bytes to the start leaves no room for the size field, so it cannot be
    // a box; the clip is then returned as it was read.
    if (at == std::string::npos || at < 4) return clip;
    // Zeroing begins after the four letters and stops after 200000 bytes or at the end of the
    // clip. Size and type stay, and so does the clip's length, so the container's layout is not
    // shifted.
    for (size_t i = at + 4; i < clip.size() && i < at + 4 + 200000; ++i) clip[i] = 0;
    return clip;
}

// Runs whole launches of the game against one services process and one data folder. Both are
// declared before the engine, so they outlive it when the members are destroyed.
struct IntroTest : ::testing::Test {
    testsupport::ServicesProcess services;
    testsupport::TempDir data;  // one install over several launches
    std::unique_ptr<testsupport::HeadlessEngine> h;
    // Trace position taken by launch(). scenes() and videoPlayed() read only what was recorded
    // after it, so a second launch in a test does not see the events of the first.
    uint64_t mark = 0;

    void SetUp() override { ASSERT_TRUE(services.running()); }
    void TearDown() override {
        // The engine goes first; only then are the statics it worked with cleared for the next
        // test.
        h.reset();
        reset();
    }
    // These values are static and outlive the engine. The two times are set back here because
    // launch() shortens them.
    static void reset() {
        pftest::resetPlatformStatics();
        Patcher::KVPatcherModule::resetForTests();
        Patcher::KVPatchDataContainer::Reset();
        TitleScene::titleSeconds = 3.0;
        IntroScript::prepareSeconds = 4.0;
    }
    // A launch of the game as main() does it, on the same data folder each time. `resources` may
    // put files into the engine's own resource folder before the first scene loads.
    void launch(const char* locale, int w = 1280, int hgt = 720,
                const std::function<void(const testsupport::TempDir&)>& resources = nullptr,
                const char* firstScene = "IntroScene") {
        // The previous engine must be gone before the statics are reset and a new one is built.
        // The data folder is not touched, so consent and stored files carry over to the next
        // launch.
        h.reset();
        reset();
        // Follows reset(), so that clearing the platform statics cannot undo it, and comes before
        // the first scene, which chooses its video by language.
        plat::Device::overrideLocale(locale);
        h = std::make_unique<testsupport::HeadlessEngine>(
            testsupport::HeadlessOptions{.width = w, .height = hgt, .builtInAssets = true, .dataDir = data.path()});
        // The engine already exists here, so files added now need the rescan to be found, and both
        // steps must come before the first scene loads.
        if (resources) {
            resources(h->resources());
            eng::Resources::rescan();
        }
        // Has to follow reset(), which has just set the long times. The title then waits 0.2
        // seconds instead of 3, and the video gets 1 second to prepare instead of 4.
        TitleScene::titleSeconds = 0.2;
        IntroScript::prepareSeconds = 1.0;
        Patcher::KVPatcherLocalFileManager::connectSeconds = 1;
        Patcher::KVPatcherLocalFileManager::totalSeconds = 1.5;
        KVLogSender::connectSeconds = 1;
        KVLogSender::totalSeconds = 1.5;
        // Taken before start-up, so that the first scene of this launch is counted too.
        mark = eng::Trace::lastMark();
        game::startUp({.servicesOrigin = services.origin()});
        // A failed assertion here leaves only launch(), not the test that called it.
        ASSERT_TRUE(eng::SceneManager::loadNow(firstScene));
        game::afterFirstScene();
    }
    bool until(const std::function<bool()>& done, double seconds = 20) { return pftest::pumpUntil(*h, done, seconds); }
    static std::string scene() { return eng::SceneManager::activeSceneName(); }
    // The scene's name alone is not enough: the scene controller must also have finished loading.
    bool atMainMenu() { return scene() == "MainScene" && !KVSceneController::isLoading(); }
    eng::SceneObject* find(const std::string& path) { return h->engine().world().find(path); }
    void tap(const std::string& path) { testsupport::tapPath(*h, path); }
    void agree() {
        // The three boxes are ticked one by one before OK is pressed.
        for (const char* row : {"privacy", "terms", "terms_app"})
            tap(std::string("PolicyCanvas/root/checklist/") + row + "/check_btn");
        tap("PolicyCanvas/root/ok_btn");
    }
    std::vector<std::string> scenes() {
        std::vector<std::string> v;
        for (auto& e : pftest::traced("scene", mark)) v.push_back(e["name"].get<std::string>());
        return v;
    }
    // The title asked the version service's own address, never the test one that the address
    // falls back to while no platform layer is attached.
    void expectVersionServiceOnly() {
        std::vector<std::string> versionPaths;
        // Catches both forms of the address, "/app/version/..." and "/version/...", so that a
        // request to the wrong one is collected and then fails the check below.
        for (auto& r : services.received())
            if (r["path"].get<std::string>().find("version/") != std::string::npos)
                versionPaths.push_back(r["path"].get<std::string>());
        // With no request at all the loop below would check nothing and pass.
        ASSERT_FALSE(versionPaths.empty());
        // Searching backwards from position 0 can match only at the start: "/app/version/x" gives
        // 0, while "/version/x" gives npos.
        for (auto& p : versionPaths) EXPECT_EQ(p.rfind("/app/version/", 0), 0u) << p;
    }
    // The resource path of the intro video that started playing (its sound track is recorded).
    std::string videoPlayed() {
        // Returns the first matching clip since the mark; an empty string means that no intro
        // video has started yet.
        for (auto& e : pftest::traced("sound", mark)) {
            std::string clip = e["clip"].get<std::string>();
            if (clip.find("Intro/Videos/") != std::string::npos) return clip;
        }
        return "";
    }
};

TEST_F(IntroTest, FirstLaunchAsksConsentOnceThenTitleThenMenuWithBothFilesStored) {
    launch("en_US.UTF-8");
    ASSERT_TRUE(until([] { return PolicyPopup::IsOpen(); }));
    // 1280 by 720 is wider than high, hence the landscape folder; only part of the path is
    // compared, so a prefix or an extension does not matter.
    EXPECT_NE(videoPlayed().find("Intro/Videos/Landscape/res-en/1560x720"), std::string::npos) << videoPlayed();
    EXPECT_EQ(scene(), "IntroScene") << "the title waits behind the consent";
    EXPECT_TRUE(find("PolicyCanvas")->activeInHierarchy());
    EXPECT_FALSE(eng::detail::ffmpegMapped()) << "the video has ended: its libraries are unloaded";

    agree();
    ASSERT_TRUE(until([&] { return atMainMenu(); }));
    // The whole list is compared, so a scene loaded twice or an extra one in between fails as
    // well.
    EXPECT_EQ(scenes(), (std::vector<std::string>{"IntroScene", "TitleScene", "MainScene"}));
    EXPECT_EQ(eng::Preferences::shared().getInt(PolicyPopup::kPolicyAgreeKey, 0), 1);
    auto folder = Patcher::KVPatcherLocalFileManager::localFolderPath();
    EXPECT_TRUE(Patcher::KVPatcherLocalFileManager::isJsonObject(
        eng::Files::readText(folder / "version_data.json").value_or("")));
    EXPECT_TRUE(
        Patcher::KVPatcherLocalFileManager::isJsonObject(eng::Files::readText(folder / "list_data.json").value_or("")));
    EXPECT_EQ(plat::SystemDialog::openCount(), 0);
    expectVersionServiceOnly();

    // The next launch: the video, then straight to the title once it has loaded.
    launch("en_US.UTF-8");
    // The popup is looked for on each check while the game runs, since one that opened and closed
    // again would not be seen at the end.
    bool asked = false;
    ASSERT_TRUE(until([&] {
        asked = asked || PolicyPopup::IsOpen();
        return atMainMenu();
    }));
    EXPECT_FALSE(asked);
    EXPECT_FALSE(videoPlayed().empty());
    EXPECT_FALSE(eng::detail::ffmpegMapped());
    EXPECT_EQ(scenes(), (std::vector<std::string>{"IntroScene", "TitleScene", "MainScene"}));
}

TEST_F(IntroTest, TheTitleAsFirstSceneStillPatchesWithThePlatformLayerAttached) {
    // With the title as first scene no intro script runs, so the menu is reached without agree().
    launch("en_US.UTF-8", 1280, 720, nullptr, "TitleScene");
    ASSERT_TRUE(until([&] { return atMainMenu(); }));
    expectVersionServiceOnly();
}

TEST_F(IntroTest, AKoreanFirstRunShowsThePermissionNoticeThenTheMainMenu) {
    launch("ko_KR.UTF-8");
    ASSERT_TRUE(until([] { return PolicyPopup::IsOpen(); }));
    EXPECT_NE(videoPlayed().find("Intro/Videos/Landscape/res-ko/1560x720"), std::string::npos) << videoPlayed();
    agree();
    ASSERT_TRUE(until([&] { return find("PermissionCanvas") != nullptr; }));
    EXPECT_EQ(scene(), "TitleScene");
    auto* n = find("PermissionCanvas")->getComponent<KVPermissionNotice>();
    ASSERT_NE(n, nullptr);
    // The shipped settings require the internet and the network state, nothing optional.
    std::vector<std::string> rows;
    for (auto* c : n->requiredList->children()) rows.push_back(c->name());
    EXPECT_EQ(rows, (std::vector<std::string>{"kvpermission_internet", "kvpermission_network_state"}));
    // The list is 30 high when empty and grows by 221 for each row: two rows give 472, and the
    // optional list below stays at 30.
    EXPECT_FLOAT_EQ(n->requiredList->rectSize().y, 30 + 2 * 221);
    EXPECT_FLOAT_EQ(n->optionalList->rectSize().y, 30);
    EXPECT_FALSE(n->contents->find("Optional_title")->activeSelf());
    // Game time stands still while the notice is open; closing it sets the scale back to 1.
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);

    tap("PermissionCanvas/Panel/button");
    ASSERT_TRUE(until([&] { return atMainMenu(); }));
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_EQ(eng::Preferences::shared().getInt(KVPermissionNotice::kPermissionNoticeKey, 0), 1);

    launch("ko_KR.UTF-8");
    bool shown = false;
    ASSERT_TRUE(until([&] {
        // Both are watched during the whole run, because the earlier launch stored the consent and
        // the notice as seen.
        shown = shown || find("PermissionCanvas") || PolicyPopup::IsOpen();
        return atMainMenu();
    }));
    EXPECT_FALSE(shown) << "neither is shown twice";
}

TEST_F(IntroTest, AMissingOrBrokenVideoNeverSkipsTheConsent) {
    const struct {
        const char* what;
        std::string content;  // "" : no file at all in any variant
    } cases[] = {{"not a video", std::string(5000, 'B')}, {"a video without pictures", clipWithoutPictures()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The callback runs before the intro scene loads, so the script finds these files from its
        // first frame.
        launch("en_US.UTF-8", 1280, 720, [&](const testsupport::TempDir& res) {
            // Shadows every variant the loader would try.
            for (const char* p : {"Intro/Videos/Landscape/res-en/1560x720.mp4", "Intro/Videos/Landscape/1560x720.mp4"})
                res.write(p, c.content);
        });
        // The popup has to open without a playable video; the 10 seconds leave ample room beyond
        // the 1 second for preparing.
        ASSERT_TRUE(until([] { return PolicyPopup::IsOpen(); }, 10));
        EXPECT_EQ(scene(), "IntroScene");
        agree();
        ASSERT_TRUE(until([&] { return scene() == "TitleScene"; }));
        // A fresh install again for the next case.
        h.reset();
        // The consent is kept in this file, so the next case is asked again only once it is gone.
        // The engine is ended first, so that it cannot write the file anew.
        std::filesystem::remove(data.path() / eng::Preferences::kFileName);
    }
}

TEST_F(IntroTest, TheVideoFollowsTheScreenShapeAndTheDeviceLanguage) {
    // A width greater than the height picks landscape; the square 800 by 800 counts as portrait.
    // Japanese and German have no variant of their own in this table and get the English one.
    const struct {
        const char* locale;
        int w, h;
        const char* video;
    } cases[] = {
        {"ko_KR.UTF-8", 1280, 720, "Intro/Videos/Landscape/res-ko/1560x720"},
        {"ja_JP.UTF-8", 1560, 720, "Intro/Videos/Landscape/res-en/1560x720"},
        {"es_ES.UTF-8", 720, 1560, "Intro/Videos/Portrait/res-es/720x1560"},
        {"pt_BR.UTF-8", 800, 800, "Intro/Videos/Portrait/res-pt/720x1560"},
        {"de_DE.UTF-8", 1024, 768, "Intro/Videos/Landscape/res-en/1560x720"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        launch(c.locale, c.w, c.h);
        ASSERT_TRUE(until([&] { return !videoPlayed().empty(); }, 10));
        EXPECT_NE(videoPlayed().find(c.video), std::string::npos) << videoPlayed();
        // The video fills the screen whatever its shape: no black bars at the edges.
        h->step(10);
        auto shot = h->data().path() / "intro.png";
        ASSERT_TRUE(h->engine().capture(shot));
        SDL_Surface* s = IMG_Load(shot.string().c_str());
        ASSERT_NE(s, nullptr);
        // After the conversion each pixel is four bytes in the order red, green, blue, alpha,
        // whatever format the image was loaded in. It is a new surface, so the loaded one is freed
        // separately.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        ASSERT_NE(rgba, nullptr);
        // Two opposite corners and the middle of the top edge: bars at the sides or at top and
        // bottom would cover at least one of them.
        for (auto [x, y] : {std::pair{1, 1}, std::pair{rgba->w - 2, rgba->h - 2}, std::pair{rgba->w / 2, 1}}) {
            // The pitch is the length of a row in bytes and may include padding, so it is used
            // instead of four times the width.
            auto* p = static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
            // The three channels add up to between 0 and 765; above 60 is more than nearly black.
            EXPECT_GT(p[0] + p[1] + p[2], 60) << "black at " << x << "," << y;
        }
        SDL_FreeSurface(rgba);
    }
}

TEST_F(IntroTest, SkipIntroGoesStraightToTheNextSceneWithoutTheConsent) {
    launch("en_US.UTF-8");
    // Leaves the intro scene that launch() opened, so only the script created below can change the
    // scene.
    ASSERT_TRUE(eng::SceneManager::loadNow("EngineDemo"));  // another stage for the script
    // Moved past the launch, so that a video started there does not count in videoPlayed().
    mark = eng::Trace::lastMark();
    auto* intro = eng::SceneObject::create("Intro")->addComponent<IntroScript>();
    // Both fields are set before the next step, so the script has them when its first frame runs.
    intro->skipIntro = true;
    intro->nextSceneName = "MainScene";
    h->step(3);
    EXPECT_EQ(scene(), "MainScene");
    EXPECT_FALSE(PolicyPopup::IsOpen());
    EXPECT_TRUE(videoPlayed().empty());
}

}  // namespace

TEST_F(IntroTest, TheVideosSoundFollowsTheParentsMusicVolume) {
    using game::parents::ParentSettings;
    launch("en_US.UTF-8");
    ParentSettings::setMusicVolume(0.4f);
    ASSERT_TRUE(until([&] { return !videoPlayed().empty(); }, 10));
    // No real volume is negative, so -1 left here would show that no matching sound was recorded.
    float startVolume = -1;
    for (auto& e : pftest::traced("sound", mark))
        if (e["clip"].get<std::string>().find("Intro/Videos/") != std::string::npos) startVolume = e["volume"];
    EXPECT_FLOAT_EQ(startVolume, 0.4f) << "the sound track starts at the parents' music volume";

    auto* player = h->engine().world().findObjectOfType<eng::VideoPlayer>();
    ASSERT_NE(player, nullptr);
    // This time the setting changes after the sound has started, so the player must pick it up
    // while running.
    ParentSettings::setMusicMuted(true);
    h->step(2);
    EXPECT_EQ(player->volume(), 0.0f) << "muting the music while it plays silences it";
    ParentSettings::resetAll();
}
