#pragma once
// The channel for programmer errors (a wiring fault, a broken invariant), as opposed to bad data,
// which is logged and survived. ENG_ASSERT(cond, message): when cond is false, a debug or
// sanitized build stops at once with the function, file and line; a release build logs them as an
// error and goes on, so the caller still takes its safe path:
//
//     if (!ENG_ASSERT(board, "the manager has no board")) return;
//
// The condition is evaluated once in every build; the macro yields it as a bool.
#include <string>

namespace eng {

// Returns `ok`. Not for direct use: call through ENG_ASSERT.
bool assertion(bool ok, const char* condition, const std::string& message, const char* function, const char* file,
               int line);

}  // namespace eng

#define ENG_ASSERT(cond, message) \
    ::eng::assertion(static_cast<bool>(cond), #cond, (message), __func__, __FILE__, __LINE__)
