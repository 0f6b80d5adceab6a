// The start-up paths against a version service that misbehaves: no frame may take longer
// because of the network.
//
// BM_StartUpNetwork/<case>: the game started headless on the title (the app's host, the hosted
// kit, the event logs and the patch routine all run, as after the intro), paced at 60 frames per
// second of real time, until the main menu is active or 12 s passed. The local services
// (pp-services, built beside pp_bench) run on a free port of 127.0.0.1; the case chooses what the
// version service does: answer normally, stall past the client's timeout, close the connection,
// answer HTML, refuse, be down altogether, or the device be offline. Counters: max_frame_ms and
// p99_frame_ms (the wall time of one Engine::step on the title, leaving out its first three frames
// and the one that switches to the menu, which cost the same on any network), frames (those
// measured, per run) and seconds to the main menu (to_menu_s). Compare every case's max_frame_ms
// with "ok": the network only makes the title last longer, never a frame.
//
// The fetch limits are cut to 2 s so that a stalled answer ends within the run; the frames while
// it is pending are what the benchmark is about.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "engine/app/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameStartup.h"
#include "game/host/KVAndroidApplication.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/patcher/KVPatchDataContainer.h"
#include "game/patcher/KVPatcherLocalFileManager.h"
#include "game/patcher/KVPatcherModule.h"
#include "game/scenes/TitleScene.h"
#include "game/services/KVLanguageManager.h"
#include "game/telemetry/KVLogSender.h"
#include "platform/Facilities.h"

namespace {

namespace fs = std::filesystem;
using Kestrova::Util::KVLogSender;
using Kestrova::Util::EngineEditor::KVProjectAppSettings;
using Kestrova::Util::EngineEditor::KVSettingAppInfomation;
using Kestrova::Util::Patcher::KVPatcherLocalFileManager;
using Kestrova::Util::Patcher::KVPatcherModule;

fs::path besideBench(const char* name) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path() / name;
}

fs::path tempFolder(const std::string& tag) {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / ("pp-bench-" + tag + "-" + std::to_string(rd() % 1000000));
    fs::create_directories(p);
    return p;
}

// pp-services on a free port for the length of one benchmark case.
class Services {
public:
    Services() {
        fs::path bin = besideBench("pp-services");
        if (!fs::exists(bin)) return;
        data_ = tempFolder("services");
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        std::string b = bin.string(), d = data_.string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            const char* argv[] = {b.c_str(), "--port", "0", "--data-dir", d.c_str(), nullptr};
            ::execv(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string out;
        static const std::regex kLine(R"(listening on 127\.0\.0\.1:(\d+) token ([0-9a-f]+))");
        std::smatch m;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        char buf[512];
        while (std::chrono::steady_clock::now() < deadline && !std::regex_search(out, m, kLine)) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        ::close(fds[0]);
        if (std::regex_search(out, m, kLine)) {
            port_ = std::stoi(m[1]);
            token_ = m[2];
        }
    }
    ~Services() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        if (!data_.empty()) fs::remove_all(data_, ec);
    }
    int port() const { return port_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    bool post(const std::string& path, const std::string& body) const {
        httplib::Client c("127.0.0.1", port_);
        auto r = c.Post(path.c_str(), {{"X-PP-Token", token_}}, body, "application/json");
        return r && r->status == 200;
    }

private:
    fs::path data_;
    pid_t pid_ = -1;
    int port_ = -1;
    std::string token_;
};

// A port of 127.0.0.1 that nobody listens on (bound, then closed).
int closedPort() {
    httplib::Server s;
    int port = s.bind_to_any_port("127.0.0.1");
    return port;
}

enum Case { Ok, Stall, Close, Html, Refused, Down, Offline };
const char* kCaseNames[] = {"ok", "stall", "close", "html", "refused", "down", "offline"};

void resetStatics() {
    KVLogSender::resetForTests();
    KVProjectAppSettings::setServicesOrigin("");
    KVSettingAppInfomation::Reset();
    Kestrova::Util::KVAndroidApplication::resetForTests();
    Kestrova::Util::KVLanguageManager::resetForTests();
    Kestrova::Util::Patcher::KVPatchDataContainer::Reset();
    KVPatcherModule::resetForTests();
    plat::Facilities::reset();
}

void BM_StartUpNetwork(benchmark::State& state) {
    const Case c = static_cast<Case>(state.range(0));
    state.SetLabel(kCaseNames[c]);
    Services services;
    if (services.port() <= 0) {
        state.SkipWithError("pp-services is not built beside pp_bench or did not start");
        return;
    }
    const std::string app = "puzzleparade";
    std::vector<double> frames;
    double toMenu = 0;
    for (auto _ : state) {
        fs::path data = tempFolder("startup-net");
        std::string origin = services.origin();
        if (c == Down) origin = "http://127.0.0.1:" + std::to_string(closedPort());
        const char* fault = c == Stall     ? "stall"
                            : c == Close   ? "close"
                            : c == Html    ? "html"
                            : c == Refused ? "refused"
                                           : "";
        for (const char* kind : {"phone", "tablet"})
            services.post("/_control/fault", std::string(R"({"path": "/app/version/)") + app + "_" + kind +
                                                 R"(", "fault": ")" + (*fault ? fault : "none") + R"("})");
        {
            resetStatics();
            eng::EngineConfig cfg;
            cfg.headless = true;
            cfg.quietLog = true;
            cfg.dataDir = data;
            cfg.resourceRoots = {PP_SOURCE_ASSETS_DIR, PP_GEN_ASSETS_DIR};
            eng::Engine engine(cfg);
            if (!engine.init()) {
                state.SkipWithError("the engine did not start");
                break;
            }
            KVPatcherLocalFileManager::connectSeconds = 1;
            KVPatcherLocalFileManager::totalSeconds = 2;
            KVLogSender::connectSeconds = 1;
            KVLogSender::totalSeconds = 2;
            KVPatcherModule::forceOffline = c == Offline;
            TitleScene::titleSeconds = 0.5;
            game::startUp({.servicesOrigin = origin});
            eng::SceneManager::loadNow("TitleScene");
            game::afterFirstScene();
            auto start = std::chrono::steady_clock::now();
            auto next = start;
            const auto frame = std::chrono::microseconds(16667);
            int titleFrames = 0;
            while (std::chrono::steady_clock::now() - start < std::chrono::seconds(12)) {
                std::string before = eng::SceneManager::activeSceneName();
                auto t0 = std::chrono::steady_clock::now();
                engine.stepFrames(1);
                double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                // The title's own frames: not its first ones (pictures, fonts, music) nor the one
                // that switches to the menu (its pictures), which cost the same on any network.
                if (before == "TitleScene" && eng::SceneManager::activeSceneName() == before && ++titleFrames > 3)
                    frames.push_back(ms);
                if (eng::SceneManager::activeSceneName() == "MainScene") {
                    toMenu += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    break;
                }
                next += frame;
                std::this_thread::sleep_until(next);
            }
            resetStatics();
        }
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    if (frames.empty()) return;
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    state.counters["max_frame_ms"] = sorted.back();
    state.counters["p99_frame_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    state.counters["frames"] = static_cast<double>(frames.size()) / static_cast<double>(state.iterations());
    state.counters["to_menu_s"] = toMenu / static_cast<double>(state.iterations());
}

BENCHMARK(BM_StartUpNetwork)->DenseRange(Ok, Offline)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
