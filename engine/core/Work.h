#pragma once
// Work off the main thread, awaited by a routine (docs/engine.md, "Working off the main thread"):
//
//   Routine Loader::run() {
//       auto decode = [bytes] { return OwnedSurface(decodePicture(*bytes)); };
//       OwnedSurface surface = co_await eng::wait::work(decode);   // main thread again
//       ...
//   }
//
// wait::work(f) runs a copy of f on the engine's small shared worker pool and resumes the routine
// on the main thread, in its routine phase, with f's result: at the earliest in the frame after
// the one that began the wait. An exception thrown by f is thrown again there.
//
// When the routine is stopped before it resumes (stopRoutine, its object deactivated or
// destroyed, the engine going away), work that has not begun is never run, and the result of
// work that was running is dropped: destroyed on the main thread, in a later routine phase or at
// the scheduler's end, never handed to the routine. So give the result an owning type (a
// unique_ptr with its deleter, a value) and it is freed either way. The engine's end waits for the
// work that is running and drops the rest.
//
// f runs on another thread: it may touch only what it holds (capture by value) and thread-safe
// functions; never scene objects, components, textures or the engine. A function holding
// something with a destructor must be a named local passed as an lvalue (g++ 12 miscompiles such
// temporaries inside co_await; enforced at compile time). Take the result into a named local.
#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/core/Routine.h"

namespace eng {

namespace detail {

// One piece of work, shared by the pool and the routine that waits for it. Its last owner is
// always on the main thread: workers hand finished jobs back instead of dropping them.
struct WorkJob {
    virtual ~WorkJob() = default;
    virtual void run() noexcept = 0;  // on a worker
    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false};  // the routine went away: do not run, nobody collects
};

template <class F>
struct WorkJobOf final : WorkJob {
    using Result = std::invoke_result_t<F&>;
    using Stored = std::conditional_t<std::is_void_v<Result>, bool, Result>;
    explicit WorkJobOf(F f) : fn(std::move(f)) {}
    void run() noexcept override {
        try {
            if constexpr (std::is_void_v<Result>) {
                fn();
                result.emplace(true);
            } else {
                result.emplace(fn());
            }
        } catch (...) {
            error = std::current_exception();
        }
    }
    F fn;
    std::optional<Stored> result;
    std::exception_ptr error;
};

template <class F>
struct WorkAwaiter {
    WorkJobOf<F>* job;  // from wait::work; the promise owns it once awaited
    std::coroutine_handle<RoutinePromise> routine{};
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) {
        routine = h;
        awaitWork(h.promise(), std::shared_ptr<WorkJob>(job));
    }
    typename WorkJobOf<F>::Result await_resume() {
        std::shared_ptr<WorkJob> keep = std::move(routine.promise().work);  // freed here, on the main thread
        if (job->error) std::rethrow_exception(job->error);
        if constexpr (!std::is_void_v<typename WorkJobOf<F>::Result>) return std::move(*job->result);
    }
};

}  // namespace detail

namespace wait {
template <class F>
detail::WorkAwaiter<std::decay_t<F>> work(F&& f) {
    using Fn = std::decay_t<F>;
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<Fn>,
                  "name a function that holds something with a destructor and pass it as an lvalue "
                  "(g++ 12 coroutine fault)");
    static_assert(!std::is_reference_v<std::invoke_result_t<Fn&>>, "work returns a value, not a reference");
    return {new detail::WorkJobOf<Fn>(std::forward<F>(f))};
}
}  // namespace wait

}  // namespace eng
