// The assertion channel: a failed ENG_ASSERT stops a debug (and sanitized) build and, in a release
// build, logs the function, file and line and hands the caller false for its safe path.
#include <gtest/gtest.h>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace {
bool wiredCheck(const int* board) { return ENG_ASSERT(board, "the board is wired"); }
}  // namespace

TEST(AssertTest, AFailedAssertionStopsDebugBuildsAndIsLoggedWithItsPlaceInRelease) {
    int board = 0;
    EXPECT_TRUE(wiredCheck(&board));
#ifdef NDEBUG
    eng::LogCapture log;
    EXPECT_FALSE(wiredCheck(nullptr));
    EXPECT_EQ(log.count("Assertion failed in wiredCheck ("), 1);
    EXPECT_TRUE(log.contains("AssertTest.cpp:9): board - the board is wired"));
#else
    EXPECT_DEATH(wiredCheck(nullptr), "wiredCheck .*AssertTest.cpp:9.*the board is wired");
#endif
}
