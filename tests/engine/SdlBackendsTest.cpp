// Which of SDL's drivers a window's backend takes: the software renderer where GL would run on the
// CPU, unless SDL_RENDER_DRIVER in the environment chooses.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/render/RenderBackend.h"

namespace {

// Sets (or, null, unsets) an environment variable for the test's life.
struct EnvVar {
    const char* name;
    std::optional<std::string> before;
    EnvVar(const char* n, const char* value) : name(n) {
        if (const char* b = std::getenv(n)) before = b;
        value ? ::setenv(n, value, 1) : ::unsetenv(n);
    }
    ~EnvVar() { before ? ::setenv(name, before->c_str(), 1) : ::unsetenv(name); }
};

std::string hint(const char* name) {
    const char* v = SDL_GetHint(name);
    return v ? v : "(unset)";
}

}  // namespace

TEST(SdlBackendsTest, AWindowWithoutAGpuTakesTheSoftwareRendererUnlessTheEnvironmentChooses) {
    struct Case {
        const char* what;
        const char* driverEnv;
        const char* driver;
        const char* acceleration;
    } cases[] = {
        {"software GL asked for: SDL's own software renderer, no GL for the window", nullptr, "software", "0"},
        {"SDL_RENDER_DRIVER chooses, and nothing else is set", "opengl", "opengl", "(unset)"},
    };
    EnvVar soft("LIBGL_ALWAYS_SOFTWARE", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnvVar driver("SDL_RENDER_DRIVER", c.driverEnv);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        eng::prepareWindowBackend();
        EXPECT_EQ(hint(SDL_HINT_RENDER_DRIVER), c.driver);
        EXPECT_EQ(hint(SDL_HINT_FRAMEBUFFER_ACCELERATION), c.acceleration);
    }
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
}
