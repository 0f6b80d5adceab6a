#pragma once
// Frame-stepped routines (C++20 coroutines), started on a component.
//
//   Routine Blink::run() {
//       co_await eng::wait::seconds(0.5f);     // scaled time; time scale 0 holds it
//       co_await eng::wait::nextFrame();
//       co_await eng::wait::until([this] { return ready; });
//       co_await other();                      // runs `other` nested, resumes when it ends
//       co_yield 3;                            // publishes 3 as the current step, waits one frame
//   }
//   startRoutine(run());
//
// Timing, for a routine started during frame N's update (dt = frame time):
//
//   | statement                     | resumes in                                         |
//   |-------------------------------|----------------------------------------------------|
//   | start                         | frame N, at once, up to the first wait              |
//   | wait::nextFrame() / co_yield  | frame N+1, routine phase (after all updates)        |
//   | wait::seconds(s)              | first routine phase from N+1 where scaled time - t_N |
//   |                               | >= s (s = k*dt resumes in frame N+k; s = 0 in N+1)   |
//   | wait::realSeconds(s)          | as seconds, on unscaled time                        |
//   | wait::until(f) / while_(f)    | first routine phase from N+1 where f() holds / fails |
//   | co_await child()              | child runs at once; the parent resumes the moment    |
//   |                               | the child ends, in the same phase                   |
//   | co_await wait::work(f)        | first routine phase from N+1 after f, run on a       |
//   |                               | worker thread, returned (engine/core/Work.h)         |
//
// A routine is stopped (its frames destroyed, locals destructed) by stopRoutine, stopAllRoutines,
// or when its component's object is deactivated or destroyed. Disabling the component alone
// does not stop it.
//
// g++ 12 pitfalls: `Routine` and every awaiter here are trivially destructible on purpose, so
// they can be used as temporaries in co_await expressions. Predicates passed to until/while_
// must be trivially destructible too (capture by reference or pointer; enforced at compile time).
// Never start an immediately-invoked capturing lambda coroutine; use member functions.
#include <any>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace eng {

class Component;

namespace detail {

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, Until, While, Child, Work };

struct RoutinePromise;
struct WorkJob;

}  // namespace detail

// Owns nothing: the coroutine frame belongs to the scheduler once started or awaited.
struct Routine {
    using promise_type = detail::RoutinePromise;
    std::coroutine_handle<promise_type> handle{};
    bool await_ready() const noexcept { return !handle || handle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}
};

namespace detail {

struct RoutineState;

struct RoutinePromise {
    RoutinePromise() noexcept {}
    ~RoutinePromise();
    Routine get_return_object() noexcept { return Routine{std::coroutine_handle<RoutinePromise>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept;
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    template <class T>
    auto yield_value(T value) {
        publish(std::any(std::move(value)));
        waitKind = WaitKind::NextFrame;
        return std::suspend_always{};
    }
    void publish(std::any value);

    WaitKind waitKind = WaitKind::None;
    double waitUntilTime = 0;
    uint64_t waitFrame = 0;
    std::function<bool()> predicate;
    std::shared_ptr<WorkJob> work;  // what a wait::work waits for (engine/core/Work.h)
    std::coroutine_handle<RoutinePromise> parent{};
    std::coroutine_handle<RoutinePromise> child{};
    RoutineState* state = nullptr;
};

void setWaitFrame(RoutinePromise& p);
void setWaitSeconds(RoutinePromise& p, double seconds, bool real);
void awaitWork(RoutinePromise& p, std::shared_ptr<WorkJob> job);

struct FrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept { setWaitFrame(h.promise()); }
    void await_resume() const noexcept {}
};

struct SecondsAwaiter {
    double seconds;
    bool real;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept { setWaitSeconds(h.promise(), seconds, real); }
    void await_resume() const noexcept {}
};

template <class F>
struct PredicateAwaiter {
    F predicate;
    bool whileTrue;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
        setWaitFrame(h.promise());
        h.promise().waitKind = whileTrue ? WaitKind::While : WaitKind::Until;
        h.promise().predicate = predicate;
    }
    void await_resume() const noexcept {}
};

}  // namespace detail

namespace wait {
inline detail::FrameAwaiter nextFrame() { return {}; }
inline detail::SecondsAwaiter seconds(double s) { return {s, false}; }
inline detail::SecondsAwaiter realSeconds(double s) { return {s, true}; }
template <class F>
detail::PredicateAwaiter<F> until(F f) {
    static_assert(std::is_trivially_destructible_v<F>, "capture by reference or pointer (g++ 12 coroutine fault)");
    return {f, false};
}
template <class F>
detail::PredicateAwaiter<F> while_(F f) {
    static_assert(std::is_trivially_destructible_v<F>, "capture by reference or pointer (g++ 12 coroutine fault)");
    return {f, true};
}
}  // namespace wait

// Identifies one started routine. Zero is "none".
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// The scheduler of all routines of one engine.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    // Takes the routine and runs it at once up to its first wait. owner may be null (engine-owned).
    RoutineHandle start(Component* owner, Routine routine);
    void stop(RoutineHandle handle);
    void stopAllOf(Component* owner);
    bool isRunning(RoutineHandle handle) const;
    // The last value the routine published with co_yield (empty if none).
    std::any current(RoutineHandle handle) const;
    size_t runningCount() const;

    // Start of a frame, before anything of it runs: waits begun from here on (in systems, start(),
    // update()) count from this frame, so one frame is the next one wherever a routine starts.
    void beginFrame(uint64_t frame, double scaledTime, double unscaledTime);
    // Routine phase of a frame: resumes every routine whose wait is over.
    void tick(uint64_t frame, double scaledTime, double unscaledTime);
    void stopAll();
    // Seconds (scaled for scaled waits, real for real ones) until the earliest routine that waits
    // for a time is due, measured from the times of the last tick; empty when none waits for a
    // time. Routines waiting for a frame or a condition are not counted: they are polled.
    std::optional<double> secondsToNextTimedWait() const;

    uint64_t frame() const { return frame_; }
    double scaledTime() const { return scaled_; }
    double unscaledTime() const { return unscaled_; }

    static RoutineScheduler* current();

private:
    struct Impl;
    Impl* impl_;
    uint64_t frame_ = 0;
    double scaled_ = 0, unscaled_ = 0;
    friend void detail::setWaitFrame(detail::RoutinePromise&);
    friend void detail::setWaitSeconds(detail::RoutinePromise&, double, bool);
    friend void detail::awaitWork(detail::RoutinePromise&, std::shared_ptr<detail::WorkJob>);
};

}  // namespace eng
