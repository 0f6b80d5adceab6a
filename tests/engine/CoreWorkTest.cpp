// Work off the main thread awaited by routines: results on the main thread, dropped results freed
// there when the routine went away, a clean engine end with work in flight.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

#include "engine/app/Engine.h"
#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/core/Work.h"
#include "engine/core/World.h"
#include "engine/core/internal/WorkPool.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

// A resource that counts its live copies and remembers the thread that freed the last one.
struct Counted {
    // Made on workers and freed elsewhere, so both counts are atomic. made only grows, so a test
    // compares it with an earlier reading to tell that a new copy has come.
    static inline std::atomic<int> live{0}, made{0};
    static inline std::thread::id freedOn;
    Counted() {
        // live goes up before made: a test that sees the new made count and then reads live as 0
        // knows the copy is already freed, not still to be counted.
        ++live;
        ++made;
    }
    ~Counted() {
        // Written before live drops, so a thread that has seen live reach 0 also reads the
        // finished id, though freedOn itself is not atomic.
        freedOn = std::this_thread::get_id();
        --live;
    }
};

// Holds work on its worker until the test opens it.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<int> entered{0};
    void pass() {
        // Counted before the spin: once waitEntered(n) sees n, that many jobs are on workers and
        // held.
        ++entered;
        while (!open) std::this_thread::yield();
    }
    // Sleeps at least 5 s in all (100000 times 50 us) before it gives up, and gives up silently:
    // the caller's own checks must show the failure.
    void waitEntered(int n) const {
        for (int i = 0; i < 100000 && entered < n; ++i) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
};

class Waiter : public Component {
    ENG_COMPONENT(Waiter)
public:
    Gate* gate = nullptr;
    bool* resumed = nullptr;  // owned by the test: may outlive the component
    std::optional<int> value;
    uint64_t valueFrame = 0;
    std::thread::id resumedOn, workedOn;
    std::atomic<bool>* ran = nullptr;

    Routine compute(int x) {
        // The lambda takes this pointer by value and does not capture the component, which may be
        // gone while a worker still runs the job.
        Gate* g = gate;
        auto f = [g, x] {
            g->pass();
            return std::make_pair(x * 2, std::this_thread::get_id());
        };
        auto got = co_await wait::work(f);
        value = got.first;
        workedOn = got.second;
        valueFrame = Time::frameCount();
        resumedOn = std::this_thread::get_id();
    }
    Routine hold() {
        Gate* g = gate;
        auto f = [g] {
            g->pass();
            return std::make_unique<Counted>();
        };
        // The result is move-only, so it has one owner at a time; here that is the routine's
        // frame, which frees it when the routine ends.
        std::unique_ptr<Counted> got = co_await wait::work(f);
        *resumed = true;
    }
    Routine note() {
        std::atomic<bool>* flag = ran;
        auto f = [flag] { *flag = true; };
        co_await wait::work(f);
        *resumed = true;
    }
    Routine fail() {
        auto f = [] { throw std::runtime_error("no picture"); };
        co_await wait::work(f);
        *resumed = true;
    }
};
ENG_REGISTER_COMPONENT(Waiter);

struct WorkTest : ::testing::Test {
    Gate gate;  // declared first: outlives the engine, whose end waits for running work
    bool resumed = false;
    std::unique_ptr<testsupport::HeadlessEngine> h = std::make_unique<testsupport::HeadlessEngine>();
    const std::thread::id mainThread = std::this_thread::get_id();

    // Runs before the members are destroyed. If a test left early with the gate shut, the held
    // workers would spin for ever and the engine's end would wait for them.
    ~WorkTest() override { gate.open = true; }

    Waiter* make() {
        auto* w = SceneObject::create("W")->addComponent<Waiter>();
        w->gate = &gate;
        w->resumed = &resumed;
        return w;
    }
    Waiter* holding() {
        Waiter* w = make();
        w->startRoutine(w->hold());
        return w;
    }
    // Steps frames until done() holds (bounded; work runs on other threads meanwhile).
    template <class F>
    void stepUntil(F done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            h->step();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
};

}  // namespace

TEST_F(WorkTest, ResultsArriveOnTheMainThreadInALaterFrameFromASmallPool) {
    std::vector<Waiter*> waiters;
    for (int i = 0; i < 6; ++i) {
        waiters.push_back(make());
        waiters.back()->startRoutine(waiters.back()->compute(i));
    }
    // Needs at least kThreads waiters, or the count is never reached: the six jobs fill the pool
    // and any others queue.
    gate.waitEntered(detail::WorkPool::kThreads);
    h->step(3);
    for (auto* w : waiters) EXPECT_FALSE(w->value) << "the work is held";
    uint64_t opened = Time::frameCount();
    gate.open = true;
    stepUntil([&] {
        for (auto* w : waiters)
            if (!w->value) return false;
        return true;
    });
    std::set<std::thread::id> workers;
    for (int i = 0; i < 6; ++i) {
        Waiter* w = waiters[static_cast<size_t>(i)];
        ASSERT_TRUE(w->value);
        EXPECT_EQ(*w->value, 2 * i);
        EXPECT_EQ(w->resumedOn, mainThread);
        EXPECT_NE(w->workedOn, mainThread);
        EXPECT_GT(w->valueFrame, opened);
        workers.insert(w->workedOn);
    }
    // At most, not exactly: one worker may take several of the jobs.
    EXPECT_LE(workers.size(), static_cast<size_t>(detail::WorkPool::kThreads)) << "a shared pool, not a thread a call";
}

TEST_F(WorkTest, ARoutineGoneMidWorkFreesItsResultOnTheMainThread) {
    struct Way {
        const char* name;
        void (*stop)(Waiter*, RoutineHandle);
    };
    const Way ways[] = {
        {"stopRoutine", [](Waiter* w, RoutineHandle r) { w->stopRoutine(r); }},
        {"deactivated", [](Waiter* w, RoutineHandle) { w->object()->setActive(false); }},
        {"destroyed", [](Waiter* w, RoutineHandle) { SceneObject::destroy(w->object()); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        gate.open = false;
        // Back to zero, or waitEntered(1) would return at once on an earlier round's count.
        gate.entered = 0;
        resumed = false;
        Waiter* w = make();
        RoutineHandle r = w->startRoutine(w->hold());
        // The job must have begun: one stopped while still queued never runs, and no result would
        // be made to free.
        gate.waitEntered(1);
        h->step();
        way.stop(w, r);
        h->step();  // a destroyed object goes at the end of the frame
        int before = Counted::made;
        gate.open = true;
        // Both parts are needed: live is already 0 before the worker makes its result.
        stepUntil([&] { return Counted::made > before && Counted::live == 0; });
        EXPECT_GT(Counted::made, before);
        EXPECT_EQ(Counted::live, 0);
        EXPECT_EQ(Counted::freedOn, mainThread);
        EXPECT_FALSE(resumed);
    }
}

TEST_F(WorkTest, WorkOfAStoppedRoutineThatHasNotBegunNeverRuns) {
    for (int i = 0; i < detail::WorkPool::kThreads; ++i) holding();
    gate.waitEntered(detail::WorkPool::kThreads);  // every worker busy
    std::atomic<bool> ran{false};
    Waiter* w = make();
    w->ran = &ran;
    // Runs up to its co_await at once, so the job is queued here behind the held ones.
    RoutineHandle queued = w->startRoutine(w->note());
    w->stopRoutine(queued);
    int before = Counted::made;
    gate.open = true;
    stepUntil([&] { return Counted::made == before + detail::WorkPool::kThreads && Counted::live == 0; });
    h->step(3);
    EXPECT_FALSE(ran);
}

TEST_F(WorkTest, AnExceptionOfTheWorkStopsTheRoutine) {
    Waiter* w = make();
    RoutineHandle r = w->startRoutine(w->fail());
    // The exception ends the routine at its co_await, so the line that sets resumed is skipped.
    stepUntil([&] { return !w->isRoutineRunning(r); });
    EXPECT_FALSE(w->isRoutineRunning(r));
    EXPECT_FALSE(resumed);
}

TEST_F(WorkTest, EngineEndWithWorkInFlightWaitsForItAndFreesEverything) {
    std::atomic<bool> ran{false};
    for (int i = 0; i < detail::WorkPool::kThreads; ++i) holding();
    Waiter* w = make();
    w->ran = &ran;
    w->startRoutine(w->note());  // queued behind the held ones: run or dropped, never resumed
    gate.waitEntered(detail::WorkPool::kThreads);
    // Another thread has to open the gate, since reset() below keeps this one waiting until the
    // held jobs are done. The delay gives the reset time to begin while they are still held.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.open = true;
    });
    h.reset();
    opener.join();
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(Counted::freedOn, mainThread);
    EXPECT_FALSE(resumed);
}
