// puzzle-parade: the game's entry point and command line.
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/AssetRoots.h"
#include "engine/data/Files.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameStartup.h"
#include "game/download/KVContentsDownloader.h"
#include "game/photos/PhotoCommands.h"

namespace {

// Printed to stdout for --help and to stderr after an unknown option or a missing value. The
// options are parsed separately in main, so a new one needs both a branch there and a line here.
const char* kUsage =
    "Usage: puzzle-parade [options] [URL]\n"
    "  --headless            run without a window (fixed 1/60 s frames)\n"
    "  --windowed            open a window (default)\n"
    "  --fullscreen          open full screen (F11 toggles)\n"
    "  --size WxH            window or headless size in pixels (default 1280x720)\n"
    "  --data-dir DIR        persistent data folder (default $XDG_DATA_HOME/puzzle-parade)\n"
    "  --assets DIRS         resource folders in lookup order, separated by ':'\n"
    "                        (default $PUZZLE_PARADE_ASSETS, else the installed share folder,\n"
    "                        else the build tree)\n"
    "  --first-scene NAME    scene to start on (default IntroScene)\n"
    "  --frames N            quit after N frames\n"
    "  --screenshot FILE     save the last frame as PNG\n"
    "  --automation PORT     listen for automation requests on 127.0.0.1:PORT\n"
    "  --capture-dir DIR     automation captures go only below DIR (default: the working folder)\n"
    "  --seed N              fix the random numbers\n"
    "  --offline             act as if there were no network (the start-up checks fail)\n"
    "  --services-url URL    where the local services run (default http://127.0.0.1:8787)\n"
    "  --download LANG[:ID]  download the content list's packs of a language (ko, en, zh, ja, es, pt),\n"
    "                        or the one pack of content id ID, once the list is known\n"
    "  --permission P=S      set a permission as the system settings would: P camera, mic, storage or\n"
    "                        storage-read; S granted, denied or revoked (repeatable)\n"
    "  --add-photo FILE...   keep picture files (JPEG, PNG, WebP, HEIC) as jigsaw boards and quit;\n"
    "                        one line per file, exit status 1 when any was refused\n"
    "  URL                   open the game with a link of its own scheme (puzzleparade://...)\n"
    "  --help                show this text\n";

// A whole number in [min, max], written in decimal digits with an optional leading '-'; nothing
// else (no spaces, no '+', no trailing text). Values that do not fit are refused, never wrapped.
bool parseInt(const char* s, long long min, long long max, long long& out) {
    // strtoll itself would accept leading spaces and a '+', so the first character is tested
    // beforehand.
    if (!s || !*s || !(std::isdigit(static_cast<unsigned char>(*s)) || *s == '-')) return false;
    // strtoll reports overflow through errno but does not reset it on success, so an old ERANGE
    // would make a good number fail.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    // The end pointer catches the rest: "12x" stops at the 'x', and a lone "-" converts nothing,
    // leaving end at s. On refusal out keeps its old value.
    if (errno == ERANGE || !end || *end != '\0' || end == s || v < min || v > max) return false;
    out = v;
    return true;
}

// "WxH" with both sides in [64, 16384].
bool parseSize(const std::string& s, int& w, int& h) {
    // Splits at the first 'x': "1280x720" gives 1280 and 720, while "1280x720x2" leaves "720x2"
    // for the height, which parseInt refuses. An empty side is refused as well.
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    if (!parseInt(s.substr(0, x).c_str(), 64, 16384, a) || !parseInt(s.substr(x + 1).c_str(), 64, 16384, b))
        return false;
    // Both sides are written only after both have passed, so a refused size changes neither.
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

// Works in stages: read the whole command line, settle the folders, serve the photo command if
// asked, then bring up SDL, the engine, the services and the first scene. Refused options and
// failed start-up steps end with status 2; a normal run returns what engine.run() gives.
int main(int argc, char** argv) {
    eng::Engine::markStartUp("main");
    eng::EngineConfig cfg;
    cfg.headless = false;
    cfg.firstScene = "IntroScene";
    game::LaunchOptions launch;
    std::vector<std::string> permissionOptions;
    std::string assetList;
    std::string downloadOption;
    // Being optional, it tells "option not given" apart from a list, and its presence alone
    // switches to the photo command further down.
    std::optional<std::vector<std::string>> addPhotos;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option. The value is taken as it stands, even if it starts with "--". A missing one can
        // exit right here because neither SDL nor the engine is up yet.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "puzzle-parade: %s needs a value\n%s", name, kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        // Shared by the numeric options; parseInt fills it, and its limits make the narrowing
        // casts below lossless.
        long long n = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--headless") {
            cfg.headless = true;
        } else if (a == "--windowed") {
            // Options apply in order, so the later of --windowed and --fullscreen decides.
            cfg.fullscreen = false;
        } else if (a == "--fullscreen") {
            cfg.fullscreen = true;
        } else if (a == "--size") {
            int w = 0, h = 0;
            if (!parseSize(value("--size"), w, h)) {
                std::fprintf(stderr, "puzzle-parade: --size wants WxH from 64 to 16384 each, for example 1280x720\n");
                return 2;
            }
            cfg.width = w;
            cfg.height = h;
        } else if (a == "--data-dir") {
            cfg.dataDir = value("--data-dir");
            // An empty folder must be refused here, because further down an empty dataDir means
            // "use the default folder".
            if (cfg.dataDir.empty()) {
                std::fprintf(stderr, "puzzle-parade: --data-dir wants a folder\n");
                return 2;
            }
        } else if (a == "--assets") {
            assetList = value("--assets");
            // Likewise, an empty list later means that the environment variable is consulted.
            if (assetList.empty()) {
                std::fprintf(stderr, "puzzle-parade: --assets wants one or more folders\n");
                return 2;
            }
        } else if (a == "--offline") {
            launch.offline = true;
        } else if (a == "--first-scene") {
            cfg.firstScene = value("--first-scene");
        } else if (a == "--frames") {
            if (!parseInt(value("--frames"), 0, std::numeric_limits<int>::max(), n)) {
                std::fprintf(stderr, "puzzle-parade: --frames wants a whole number from 0 to %d\n",
                             std::numeric_limits<int>::max());
                return 2;
            }
            // Fits, because the upper limit given to parseInt is the largest int.
            cfg.frames = static_cast<int>(n);
        } else if (a == "--screenshot") {
            cfg.screenshot = value("--screenshot");
        } else if (a == "--automation") {
            if (!parseInt(value("--automation"), 0, 65535, n)) {
                std::fprintf(stderr, "puzzle-parade: --automation wants a port number from 0 to 65535\n");
                return 2;
            }
            cfg.automationPort = static_cast<int>(n);
        } else if (a == "--capture-dir") {
            cfg.captureDir = value("--capture-dir");
            if (cfg.captureDir.empty()) {
                std::fprintf(stderr, "puzzle-parade: --capture-dir wants a folder\n");
                return 2;
            }
        } else if (a == "--seed") {
            if (!parseInt(value("--seed"), 0, std::numeric_limits<long long>::max(), n)) {
                std::fprintf(stderr, "puzzle-parade: --seed wants a whole number from 0 to %lld\n",
                             std::numeric_limits<long long>::max());
                return 2;
            }
            cfg.seed = static_cast<uint64_t>(n);
        } else if (a == "--services-url") {
            launch.servicesOrigin = value("--services-url");
            // rfind with position 0 can match only at the start, so this is a prefix test. It is
            // case-sensitive.
            if (launch.servicesOrigin.rfind("http://", 0) != 0 && launch.servicesOrigin.rfind("https://", 0) != 0) {
                std::fprintf(stderr, "puzzle-parade: --services-url wants an http or https address\n");
                return 2;
            }
        } else if (a == "--permission") {
            // Only collected here; the parsing waits until the engine is up, after the link has
            // been checked.
            permissionOptions.push_back(value("--permission"));
        } else if (a == "--download") {
            downloadOption = value("--download");
        } else if (a == "--add-photo") {
            // A repeated --add-photo starts a new list and drops the earlier one. The loop below
            // takes arguments up to the next one starting with "--", so a link placed after the
            // files would be read as a file, and so would a name starting with a single '-'.
            addPhotos.emplace();
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) addPhotos->push_back(argv[++i]);
            if (addPhotos->empty()) {
                std::fprintf(stderr, "puzzle-parade: --add-photo wants one or more picture files\n");
                return 2;
            }
        } else if (!a.empty() && a[0] != '-' && launch.deepLink.empty()) {
            // The first bare argument becomes the link. A second one finds deepLink filled and
            // falls through to the unknown option message, as does an empty argument.
            launch.deepLink = a;
        } else {
            std::fprintf(stderr, "puzzle-parade: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    plat::SystemLanguage downloadLanguage = plat::SystemLanguage::Unknown;
    std::optional<int> downloadID;
    // An explicit empty value leaves downloadOption as empty as no option at all. Searching the
    // arguments tells the two apart, so that the empty value still reaches the parser instead of
    // being ignored.
    if (!downloadOption.empty() || std::find(argv, argv + argc, std::string("--download")) != argv + argc) {
        std::string why;
        if (!Kestrova::Util::KVContentsDownloader::parseDownloadOption(downloadOption, downloadLanguage, downloadID,
                                                                       why)) {
            std::fprintf(stderr, "puzzle-parade: %s\n", why.c_str());
            return 2;
        }
    }
    // The order of precedence is --assets, then the environment variable. If both are empty,
    // AssetRoots::find gets an empty list along with the executable's place and the two build
    // folders.
    if (assetList.empty()) {
        const char* env = std::getenv("PUZZLE_PARADE_ASSETS");
        if (env) assetList = env;
    }
    auto assets = eng::AssetRoots::find(assetList, eng::AssetRoots::currentExecutable(),
                                        {PP_SOURCE_ASSETS_DIR, PP_GEN_ASSETS_DIR});
    if (assets.roots.empty()) {
        std::fprintf(stderr, "puzzle-parade: %s\n", assets.error.c_str());
        return 2;
    }
    cfg.resourceRoots = assets.roots;
    if (cfg.dataDir.empty()) cfg.dataDir = eng::DataFolder::defaultFolder();
    // Still empty means that no default could be found either, and the run stops before anything
    // is written.
    if (cfg.dataDir.empty()) {
        std::fprintf(stderr, "puzzle-parade: no home folder to keep the game's data in; give one with --data-dir\n");
        return 2;
    }
    // Only a warning: a folder that cannot be written to does not stop the run.
    if (!eng::DataFolder::usable(cfg.dataDir)) {
        std::fprintf(stderr,
                     "puzzle-parade: cannot write to %s: the game plays, but nothing (progress, settings) is kept "
                     "this time\n",
                     cfg.dataDir.c_str());
    }
    // Runs before the display check and SDL, so pictures can be added without a screen. No engine
    // is created on this path, so the data folder and resource roots are set by hand, and the
    // command's result becomes the exit status.
    if (addPhotos) {
        eng::DataFolder::setPath(cfg.dataDir);
        eng::Resources::setRoots(cfg.resourceRoots);
        return game::photos::addPhotosCommand(*addPhotos, stdout);
    }
    // Tests only whether the variables exist, for X11 and Wayland; one of them is enough. Headless
    // runs skip the test.
    if (!cfg.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "puzzle-parade: no display found (set DISPLAY, or run with --headless)\n");
        return 2;
    }
    // Only SDL's timer subsystem is requested at this point, which needs no display and so suits
    // headless runs too.
    if (SDL_Init(SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "puzzle-parade: SDL failed to start: %s\n", SDL_GetError());
        return 2;
    }
    // Declared outside the block below so that the exit status survives the engine, which lives
    // only inside it.
    int code = 0;
    {
        eng::Engine::markStartUp("timer");
        eng::Engine engine(cfg);
        if (!engine.init()) {
            std::fprintf(
                stderr, "puzzle-parade: cannot start: %s\n",
                cfg.headless ? "see the log line above" : "no window could be opened (see the log line above)");
            SDL_Quit();
            return 2;
        }
        // Checked once the engine is up: the app's scheme and the data folder come from it.
        std::string why;
        // No link is a valid case and skips the check. For a refused one, why carries the message
        // to print.
        if (!launch.deepLink.empty() && !game::validDeepLink(launch.deepLink, why)) {
            std::fprintf(stderr, "puzzle-parade: %s\n", why.c_str());
            SDL_Quit();
            return 2;
        }
        // The options are handled in the order given, and one bad entry ends the start before
        // game::startUp has seen any of them.
        for (auto& p : permissionOptions) {
            std::pair<std::string, std::string> parsed;
            if (!game::parsePermissionOption(p, parsed, why)) {
                std::fprintf(stderr, "puzzle-parade: %s\n", why.c_str());
                SDL_Quit();
                return 2;
            }
            launch.permissions.push_back(parsed);
        }
        // launch has to be complete by now: link, permissions, services address and the offline
        // flag are handed over together, before the first scene loads.
        game::startUp(launch);
        eng::Engine::markStartUp("game services");
        // Unknown is the value set before parsing, so without --download no request is made. An
        // empty downloadID means no single pack was named.
        if (downloadLanguage != plat::SystemLanguage::Unknown)
            Kestrova::Util::KVContentsDownloader::requestAtStart(downloadLanguage, downloadID);
        // The scene name from the command line is first put to use here, so a misspelt one is
        // reported only after the services have started.
        if (!eng::SceneManager::loadNow(cfg.firstScene)) {
            std::fprintf(stderr, "puzzle-parade: no scene named %s\n", cfg.firstScene.c_str());
            SDL_Quit();
            return 2;
        }
        eng::Engine::markStartUp("first scene loaded");
        // Comes after the successful load and before the main loop, so no frame of engine.run()
        // has passed yet.
        game::afterFirstScene();
        eng::Engine::markStartUp("app host");
        code = engine.run();
    }
    // The block has ended, so the engine has been destroyed before SDL shuts down.
    SDL_Quit();
    return code;
}
