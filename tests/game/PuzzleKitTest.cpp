// The run-time pieces the puzzles share: the theme value guard, the capped wait
// for an ending animation and the fly-back motion, on a headless engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/games/common/FlyBack.h"
#include "game/games/common/PuzzleEnding.h"
#include "game/games/common/ThemeGuard.h"
#include "tests/support/HeadlessEngine.h"

namespace {

// Keeps each log line written during its lifetime. The sink holds this object's address, so the
// object must stay where it was built, and the destructor removes the sink before the address goes
// stale. The lines are declared before the id so that they exist when the sink is added.
struct LogCapture {
    std::vector<std::string> lines;
    int id = eng::Log::addSink([this](eng::LogLevel, const std::string& t) { lines.push_back(t); });
    ~LogCapture() { eng::Log::removeSink(id); }
    // Counts lines, not occurrences: a line that contains the text twice adds one.
    int count(const std::string& part) const {
        int n = 0;
        for (auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
};

// Runs a kit routine on an object of its own and records when it ended.
struct Runner : eng::Component {
    ENG_COMPONENT(Runner)
public:
    // Set only after the awaited routine has returned, so a stopped or still waiting one leaves it
    // false. The routines never clear it; a test that reuses the runner does so itself.
    bool done = false;
    eng::Routine waitEnd(eng::Animator* a, float most) {
        co_await PuzzleEnding::WaitForEnd(a, most);
        done = true;
    }
    eng::Routine fly(eng::Vec3 to, float scale) {
        co_await FlyBack::Run(object(), to, scale, 0.25f);
        done = true;
    }
};
ENG_REGISTER_COMPONENT(Runner);

}  // namespace

TEST(ThemeGuardTest, UnusableValuesPlayTheFirstThemeAndAreLoggedOncePerValue) {
    // The record of values already logged outlives a single test, so it is cleared before the
    // lines are counted.
    ThemeGuard::ResetLogged();
    LogCapture log;
    struct Row {
        std::string value;
        int theme;
    };
    for (const Row& r : std::vector<Row>{{"1", 1},
                                         {"2", 2},
                                         {"3", 3},
                                         {"", 1},
                                         {"-1", 1},
                                         {"0", 1},
                                         {"4", 1},
                                         {"2x", 1},
                                         {" 2", 1},
                                         {"99999999999", 1}}) {
        EXPECT_EQ(ThemeGuard::Theme("road", r.value, 3), r.theme) << '"' << r.value << '"';
    }
    // Seven of the ten rows are unusable; only "1", "2" and "3" pass without a line.
    EXPECT_EQ(log.count("road: theme value"), 7);
    EXPECT_EQ(ThemeGuard::Theme("road", "", 3), 1);
    EXPECT_EQ(ThemeGuard::Theme("road", "-1", 3), 1);
    EXPECT_EQ(log.count("road: theme value"), 7) << "a value is logged once";
    // Index counts from 0 where Theme counts from 1: of 14 entries 13 is the last usable one, and
    // 14 and -1 fall back to 0.
    EXPECT_EQ(ThemeGuard::Index("jigsaw", 13, 14), 13);
    EXPECT_EQ(ThemeGuard::Index("jigsaw", 14, 14), 0);
    EXPECT_EQ(ThemeGuard::Index("jigsaw", -1, 14), 0);
    EXPECT_EQ(log.count("jigsaw: theme value"), 2);
    EXPECT_EQ(ThemeGuard::Index("object", "9", 10), 9);
    EXPECT_EQ(ThemeGuard::Index("object", "0", 10), 0);
    EXPECT_EQ(ThemeGuard::Index("object", "10", 10), 0);
    EXPECT_EQ(ThemeGuard::Index("object", "", 10), 0);
    EXPECT_EQ(ThemeGuard::Index("object", "", 10), 0);
    // One line for "10" and one for the empty value, although the latter is asked for twice. "0"
    // is a valid index and is not logged.
    EXPECT_EQ(log.count("object: theme value"), 2);
    EXPECT_EQ(ThemeGuard::Next(1, 3), 2);
    EXPECT_EQ(ThemeGuard::Next(3, 3), 1);
}

TEST(PuzzleEndingTest, WaitForEndGivesUpAfterItsCapAndReturnsAtOnceWithoutAnAnimator) {
    testsupport::HeadlessEngine h;
    LogCapture log;
    auto* o = eng::World::current()->createObject("Character");
    auto* anim = o->addComponent<eng::Animator>();  // no controller: its state never ends
    auto* r = o->addComponent<Runner>();
    r->startRoutine(r->waitEnd(anim, 0.5f));
    // 0.33 s, still under the cap of 0.5 s; the next 20 frames bring it to 0.67 s.
    h.step(20);  // 20 frames of 1/60 s
    EXPECT_FALSE(r->done);
    h.step(20);
    EXPECT_TRUE(r->done);
    EXPECT_EQ(log.count("did not end within"), 1);

    r->done = false;
    // No frame is stepped before the check, so the routine has to run to its end inside
    // startRoutine.
    r->startRoutine(r->waitEnd(nullptr, 0.5f));
    EXPECT_TRUE(r->done);
}

TEST(FlyBackTest, EndsExactlyOnTheTargetAndStopsWhenAskedTo) {
    testsupport::HeadlessEngine h;
    auto* o = eng::World::current()->createObject("Piece");
    auto* r = o->addComponent<Runner>();
    o->setLocalPosition({100, 50, 0});
    auto handle = r->startRoutine(r->fly({10, 20, 0}, 40));
    // Five frames are 0.08 s, within the 0.25 given to the flight, so the piece must be somewhere
    // between start and target.
    h.step(5);
    eng::Vec3 mid = o->localPosition();
    EXPECT_LT(mid.x, 100);
    EXPECT_GT(mid.x, 10);
    r->stopRoutine(handle);
    h.step(30);
    EXPECT_EQ(o->localPosition().x, mid.x) << "a stopped flight leaves the piece where it is";

    // Starts from where the stopped flight left the piece. Thirty frames, 0.5 s, are more than it
    // needs, and the exact comparisons below demand that it ends on the target itself and not
    // merely near it.
    r->startRoutine(r->fly({10, 20, 0}, 40));
    h.step(30);
    EXPECT_TRUE(r->done);
    EXPECT_EQ(o->localPosition().x, 10);
    EXPECT_EQ(o->localPosition().y, 20);
    EXPECT_EQ(o->localScale().x, 40);
}
