// Process-wide state that joined the engine's statics starts over with every new engine, so one
// test (or run) cannot leak into the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Statics.h"
#include "tests/support/HeadlessEngine.h"

namespace {

// A static of the kind that leaks: a cache filled by one engine and read by the next.
std::string gLastSceneSeen;
[[maybe_unused]] const bool kJoined = eng::Statics::join("StaticsTest::gLastSceneSeen", [] { gLastSceneSeen.clear(); });

}  // namespace

TEST(StaticsTest, AJoinedStaticIsResetWhenTheNextEngineIsCreated) {
    {
        testsupport::HeadlessEngine first;
        gLastSceneSeen = "GameScene";
        first.step();
    }
    EXPECT_EQ(gLastSceneSeen, "GameScene") << "nothing resets between engines by itself";
    testsupport::HeadlessEngine second;
    EXPECT_EQ(gLastSceneSeen, "") << "the new engine starts with the static's start-of-run value";
    auto names = eng::Statics::names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "StaticsTest::gLastSceneSeen"), 1);
}

TEST(StaticsTest, JoiningTheSameNameTwiceIsAProgrammerError) {
#ifdef NDEBUG
    EXPECT_TRUE(eng::Statics::join("StaticsTest::gLastSceneSeen", [] {}));
    auto names = eng::Statics::names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "StaticsTest::gLastSceneSeen"), 1);
#else
    EXPECT_DEATH(eng::Statics::join("StaticsTest::gLastSceneSeen", [] {}), "joins once");
#endif
}
