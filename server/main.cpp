// pp-services: the local stand-in for the game's outside services, on 127.0.0.1 only.
//
//   pp-services [--port N] [--data-dir DIR]
//
// --port 0 (the default) lets the system choose a free port. Once listening, the program prints
// one line "pp-services listening on 127.0.0.1:<port> token <token>" on stdout, which is how
// scripts and tests find it; the page is http://127.0.0.1:<port>/?token=<token>. SIGINT and SIGTERM stop it cleanly.
// See docs/services.md.
#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/Access.h"
#include "server/Control.h"
#include "server/Faults.h"
#include "server/Http.h"
#include "server/Service.h"
#include "server/Store.h"

namespace {

const char* kUsage =
    "Usage: pp-services [--port N] [--data-dir DIR]\n"
    "  --port N        listen on 127.0.0.1:N (0, the default: a free port)\n"
    "  --data-dir DIR  folder of the services' store (default $XDG_DATA_HOME/puzzle-parade-services)\n";

httplib::Server* gServer = nullptr;
pps::Faults* gFaults = nullptr;
volatile sig_atomic_t gStop = 0;

void onSignal(int) { gStop = 1; }

std::filesystem::path defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
        return std::filesystem::path(x) / "puzzle-parade-services";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local/share/puzzle-parade-services";
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::filesystem::path dataDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--port" || a == "--data-dir") && i + 1 >= argc) {
            std::fprintf(stderr, "pp-services: %s needs a value\n%s", a.c_str(), kUsage);
            return 2;
        }
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--port") {
            char* end = nullptr;
            long p = std::strtol(argv[++i], &end, 10);
            if (!end || *end || p < 0 || p > 65535) {
                std::fprintf(stderr, "pp-services: --port wants a number 0..65535\n");
                return 2;
            }
            port = int(p);
        } else if (a == "--data-dir") {
            dataDir = argv[++i];
        } else {
            std::fprintf(stderr, "pp-services: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (dataDir.empty()) dataDir = defaultDataDir();

    // The store holds everything the game sent: for this user's eyes alone, also when an older
    // start left it open to others.
    umask(077);
    pps::Store store(dataDir);
    if (!store.ok()) {
        std::fprintf(stderr, "pp-services: cannot open the store in %s: %s\n", dataDir.c_str(), store.error().c_str());
        return 2;
    }
    pps::Faults faults;
    // One request per connection (so stopping never waits for an idle keep-alive client), each
    // under a whole deadline: see server/Http.h.
    pps::HttpServer server;
    std::string why;
    int bound = server.bindLoopback(port, why);
    if (bound <= 0) {
        std::fprintf(stderr, "pp-services: cannot listen on 127.0.0.1:%d: %s\n", port, why.c_str());
        return 2;
    }
    const pps::Access access(bound, pps::drawToken());

    std::vector<std::unique_ptr<pps::Service>> services = pps::makeAllServices();

    pps::ServiceContext ctx{server, store, faults};
    for (auto& s : services) s->mount(ctx);
    pps::mountControl(ctx, access, services);

    gServer = &server;
    gFaults = &faults;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::thread listener([&server] { server.listen_after_bind(); });
    // stop() does nothing until the accept loop runs: announce (and so accept a stop) only then.
    for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!server.is_running()) {
        std::fprintf(stderr, "pp-services: the accept loop did not start\n");
        server.stop();
        listener.join();
        return 2;
    }
    std::printf("pp-services listening on 127.0.0.1:%d token %s\n", bound, access.token().c_str());
    std::fflush(stdout);
    while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    faults.releaseStalls();
    server.stop();
    listener.join();
    std::fprintf(stderr, "pp-services: stopped\n");
    return 0;
}
