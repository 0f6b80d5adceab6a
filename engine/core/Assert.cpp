#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace eng {

namespace {
// Release builds keep running; debug builds (the sanitized test build among them) stop.
#if !defined(NDEBUG)
constexpr bool kStops = true;
#else
constexpr bool kStops = false;
#endif
}  // namespace

bool assertion(bool ok, const char* condition, const std::string& message, const char* function, const char* file,
               int line) {
    if (ok) return true;
    std::string text = std::string("Assertion failed in ") + function + " (" + file + ":" + std::to_string(line) +
                       "): " + condition + (message.empty() ? "" : " - " + message);
    Log::error(text);
    if (kStops) {
        std::fflush(nullptr);
        std::abort();
    }
    return false;
}

}  // namespace eng
