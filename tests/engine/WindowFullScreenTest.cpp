// Full screen in a real window on an X server without a window manager (a private Xvfb): F11
// covers the display, the layout follows the window's real size, and the second F11 puts the
// window back. Skipped where Xvfb is not installed.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/app/Engine.h"
#include "engine/render/FullScreen.h"
#include "engine/render/Screen.h"
#include "tests/support/HeadlessEngine.h"

namespace {

// An Xvfb of 1600 x 900 on a display number it picks itself; stopped when the fixture goes.
struct PrivateXServer {
    pid_t pid = -1;
    int readEnd = -1;  // kept open while the server runs: it writes its number, then a newline
    std::string display;

    bool start() {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return false;
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // gone with the test, even one that never unwinds
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        readEnd = fds[0];
        if (pid < 0) return false;
        // Closing the pipe after the number but before its newline makes the server's second
        // write fail, and it quits: read up to the newline.
        std::string number;
        char c = 0;
        while (read(readEnd, &c, 1) == 1 && c != '\n') number += c;
        if (number.empty() || c != '\n') return false;
        display = ":" + number;
        return true;
    }
    // False once the server has ended; an ended server is reaped here, so it is never signalled.
    bool running() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != 0) pid = -1;
        return pid > 0;
    }
    ~PrivateXServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (readEnd >= 0) close(readEnd);
    }
};

// The window system's idea of the game window's place and size: what is really on screen.
SDL_Rect realWindow() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return eng::FullScreen::realBounds(w);
    return {};
}

}  // namespace

TEST(WindowFullScreen, WithoutAWindowManagerF11CoversTheDisplayAndASecondRestoresTheWindow) {
    PrivateXServer x;
    if (!x.start()) GTEST_SKIP() << "no Xvfb";
    setenv("DISPLAY", x.display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Only the private server will do: no quiet fall-back to an off-screen window.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    testsupport::TempDir data;
    eng::EngineConfig cfg;
    cfg.headless = false;
    cfg.quietLog = true;
    cfg.width = 800;
    cfg.height = 450;
    cfg.dataDir = data.path();
    eng::Engine engine(cfg);
    ASSERT_TRUE(engine.init());
    engine.stepFrames(5);
    ASSERT_TRUE(x.running()) << "the private X server quit";
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    SDL_Rect before = realWindow();
    ASSERT_EQ(before.w, 800);
    ASSERT_EQ(before.h, 450);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The X server answers in its own time (slowly on a loaded machine): frames until the
        // window has changed, at most a few seconds' worth.
        auto stepUntilWidth = [&](int w) {
            for (int i = 0; i < 300 && realWindow().w != w; ++i) engine.stepFrames(1);
            engine.stepFrames(5);
        };
        eng::Screen::setFullScreen(true);
        stepUntilWidth(1600);
        SDL_Rect full = realWindow();
        EXPECT_EQ(full.w, 1600);
        EXPECT_EQ(full.h, 900);
        EXPECT_EQ(full.x, 0);
        EXPECT_EQ(full.y, 0);
        EXPECT_EQ(eng::Screen::size(), (eng::Vec2{1600, 900})) << "laid out for the window it really has";

        eng::Screen::setFullScreen(false);
        stepUntilWidth(800);
        SDL_Rect back = realWindow();
        EXPECT_EQ(back.w, 800);
        EXPECT_EQ(back.h, 450);
        EXPECT_EQ(back.x, before.x);
        EXPECT_EQ(back.y, before.y);
        EXPECT_EQ(eng::Screen::size(), (eng::Vec2{800, 450}));
    }
}
