// Routine timing as frame tables, nesting, stopping and published values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

class Runner : public Component {
    ENG_COMPONENT(Runner)
public:
    std::vector<std::string> log;
    bool flag = false;
    int* destroyedLocals = nullptr;  // owned by the test: outlives the component

    // Prefixes the frame in which the routine runs, not the one in which its wait began.
    void mark(const std::string& what) { log.push_back(std::to_string(Time::frameCount()) + ":" + what); }

    // Lives inside a routine's own frame, so the counter rises exactly when that frame is
    // destroyed.
    struct Local {
        int* counter;
        ~Local() { ++*counter; }
    };

    Routine waits() {
        mark("start");
        co_await wait::nextFrame();
        mark("frame");
        co_await wait::seconds(2.0 / 60.0);
        mark("seconds");
        // The lambda reads the member through this, so a change made between steps is seen at the
        // next check.
        co_await wait::until([this] { return flag; });
        mark("until");
        // The child runs to its first wait within the same frame, and the parent goes on in the
        // frame where the child ends.
        co_await child();
        mark("after-child");
    }
    Routine child() {
        mark("child-start");
        co_await wait::nextFrame();
        mark("child-end");
    }
    // Never finishes by itself, so its local can only be destroyed by stopping the routine from
    // outside. The counter pointer must be set before it first runs.
    Routine forever() {
        Local l{destroyedLocals};
        for (;;) {
            // Publishes the frame number and waits for the next frame. Readers must cast the
            // published value to int, the exact type stored.
            co_yield static_cast<int>(Time::frameCount());
        }
    }
    Routine scaled() {
        co_await wait::seconds(0.1);
        mark("scaled");
    }
    Routine real() {
        co_await wait::realSeconds(0.1);
        mark("real");
    }
    Routine whileFlag() {
        co_await wait::while_([this] { return flag; });
        mark("while-done");
    }

    bool startInUpdate = false;
    void update() override {
        if (!startInUpdate) return;
        startInUpdate = false;
        startRoutine(waits());
    }
};
ENG_REGISTER_COMPONENT(Runner);

struct RoutineTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    int destroyedLocals = 0;
    // Creating an object needs the engine's world, so this member has to stay declared after h.
    Runner* r = SceneObject::create("R")->addComponent<Runner>();
    void SetUp() override { r->destroyedLocals = &destroyedLocals; }
};

}  // namespace

// | frame | what resumes                                   |
// |-------|------------------------------------------------|
// |   0   | started outside a frame: runs to the first wait |
// |   1   | nextFrame                                       |
// |   3   | seconds(2/60)                                   |
// |   5   | until(flag), flag set during frame 5's update   |
// |   5   | the child starts at once                        |
// |   6   | the child ends and the parent resumes with it   |
TEST_F(RoutineTest, FrameTable) {
    r->startRoutine(r->waits());
    // The flag is still false here, which holds the routine at its until wait through frame 4.
    h.step(4);  // frames 1..4
    r->flag = true;
    h.step(2);  // frames 5, 6
    std::vector<std::string> want = {"0:start",       "1:frame",     "3:seconds",    "5:until",
                                     "5:child-start", "6:child-end", "6:after-child"};
    EXPECT_EQ(r->log, want);
}

// Waits count from the frame a routine starts in, also when it starts in update(), before that
// frame's routine phase: one frame is the next frame.
TEST_F(RoutineTest, StartedInUpdateWaitsFromItsOwnFrame) {
    r->startInUpdate = true;
    h.step(5);  // started in frame 1's update; waits for the flag from frame 4 on
    std::vector<std::string> want = {"1:start", "2:frame", "4:seconds"};
    EXPECT_EQ(r->log, want);
}

TEST_F(RoutineTest, TimeScaleZeroHoldsScaledWaitsOnly) {
    Time::setTimeScale(0);
    r->startRoutine(r->scaled());
    r->startRoutine(r->real());
    // Frames go on while scaled time stands still. Real time passes 0.1 s, six frames of 1/60 s,
    // so only that routine ends, in frame 6.
    h.step(10);
    Time::setTimeScale(1);
    EXPECT_EQ(r->log, std::vector<std::string>{"6:real"});
    // The scaled wait has used up nothing so far and needs its full six frames now: 10 + 6 = 16.
    h.step(6);
    ASSERT_EQ(r->log.size(), 2u);
    EXPECT_EQ(r->log[1], "16:scaled");
}

TEST_F(RoutineTest, StopByHandleAllAndDeactivationDestroyLocals) {
    RoutineHandle a = r->startRoutine(r->forever());
    RoutineHandle b = r->startRoutine(r->forever());
    h.step(3);
    EXPECT_EQ(std::any_cast<int>(h.engine().routines().current(a)), 3) << "published step";
    // Stopping destroys the routine's locals at once, with no step in between.
    r->stopRoutine(a);
    EXPECT_FALSE(r->isRoutineRunning(a));
    EXPECT_TRUE(r->isRoutineRunning(b));
    EXPECT_EQ(destroyedLocals, 1);
    r->object()->setActive(false);
    EXPECT_FALSE(r->isRoutineRunning(b));
    EXPECT_EQ(destroyedLocals, 2);
    // Inactive objects do not start routines.
    EXPECT_FALSE(r->startRoutine(r->forever()));
    r->object()->setActive(true);
    RoutineHandle c = r->startRoutine(r->forever());
    SceneObject::destroy(r->object());
    h.step();
    // Asked through the engine, since r was destroyed with its object in the step above.
    EXPECT_FALSE(h.engine().routines().isRunning(c));
    EXPECT_EQ(destroyedLocals, 3);
}

TEST_F(RoutineTest, WhileWaitsUntilTheConditionFails) {
    r->flag = true;
    r->startRoutine(r->whileFlag());
    h.step(3);
    EXPECT_TRUE(r->log.empty());
    // Frames 1 to 3 found the flag set; cleared now, it lets the routine go on in frame 4.
    r->flag = false;
    h.step();
    EXPECT_EQ(r->log, std::vector<std::string>{"4:while-done"});
}

TEST_F(RoutineTest, DisablingTheComponentKeepsRoutinesRunning) {
    RoutineHandle a = r->startRoutine(r->forever());
    // Unlike deactivating the object, this stops update calls but no routines.
    r->setEnabled(false);
    h.step(2);
    EXPECT_TRUE(r->isRoutineRunning(a));
}
