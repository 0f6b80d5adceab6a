/*
 * Runs coroutine routines on the main loop by keeping one state per started routine and resuming
 * its innermost coroutine when that one's wait is over. An awaiter writes the kind and limit of
 * its wait into the promise; tick() tests them once per frame and resumes those that are due.
 * Awaiting a nested routine moves the leaf down to the child, and the child's final suspend moves
 * it back up and continues the parent at once. Coroutine frames are destroyed by that final
 * suspend or by destroyChain(), which must not run while the routine is executing. The frame
 * number and times have to be set by beginFrame() before waits begin, as they are measured from
 * them.
 */
#include "engine/core/Routine.h"

#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Work.h"
#include "engine/core/internal/WorkPool.h"

namespace eng {

namespace detail {

// Shared by all coroutines of one routine: each nested promise points to the same state. top is
// the outermost coroutine and leaf the innermost, the one to resume.
struct RoutineState {
    uint64_t id = 0;
    Component* owner = nullptr;
    RoutineScheduler* scheduler = nullptr;
    std::coroutine_handle<RoutinePromise> top{};
    std::coroutine_handle<RoutinePromise> leaf{};
    std::any current;
    // Set while the routine's code is on the call stack; stop() then leaves the destruction to
    // resume().
    bool resuming = false;
    bool stopRequested = false;
    bool finished = false;
};

RoutinePromise::~RoutinePromise() {
    // Stopped while its work was queued or running: the work is not run, or its result is dropped.
    if (work) work->abandoned.store(true, std::memory_order_release);
}

void RoutinePromise::publish(std::any value) {
    if (state) state->current = std::move(value);
}

// Rethrows to learn the type, logs, and ends the whole routine: an exception in a nested routine
// stops its parents too and does not reach their co_await.
void RoutinePromise::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("[Exception] ") + e.what());
    } catch (...) {
        Log::error("[Exception] unknown exception in routine");
    }
    if (state) state->stopRequested = true;
}

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
    RoutinePromise& p = h.promise();
    auto parent = p.parent;
    RoutineState* st = p.state;
    if (!parent) {
        // The outermost frame stays suspended here; finishIfOver() destroys it after resume() has
        // returned.
        if (st) st->finished = true;
        return std::noop_coroutine();
    }
    if (st && st->stopRequested) return std::noop_coroutine();  // the scheduler destroys the chain
    parent.promise().child = {};
    parent.promise().waitKind = WaitKind::None;
    if (st) st->leaf = parent;
    // Destroys the frame that holds this awaiter and `p`, so the parent handle was copied out and
    // the state updated beforehand. Nothing of `h` may be touched after this.
    h.destroy();
    // Returning the handle resumes the parent directly, in the same phase and without a nested
    // resume() call.
    return parent;
}

// Remembers the frame in which the wait began. tick() asks for a later one, so a wait begun in
// frame 7 ends in frame 8 at the earliest.
void setWaitFrame(RoutinePromise& p) {
    p.waitKind = WaitKind::NextFrame;
    p.waitFrame = p.state && p.state->scheduler ? p.state->scheduler->frame_ : 0;
}

void setWaitSeconds(RoutinePromise& p, double seconds, bool real) {
    // Must come first, because it sets waitKind to NextFrame, which the next line replaces. The
    // frame it records makes even a wait of 0 seconds last until the next frame.
    setWaitFrame(p);
    p.waitKind = real ? WaitKind::RealSeconds : WaitKind::Seconds;
    double now = 0;
    if (p.state && p.state->scheduler) now = real ? p.state->scheduler->unscaled_ : p.state->scheduler->scaled_;
    p.waitUntilTime = now + seconds;
}

}  // namespace detail

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    auto& cp = handle.promise();
    cp.parent = parent;
    // The child needs the state before it runs: its own waits read the clock through it, and its
    // values are published there.
    cp.state = parent.promise().state;
    parent.promise().waitKind = detail::WaitKind::Child;
    parent.promise().child = handle;
    if (cp.state) cp.state->leaf = handle;
    return handle;
}

using detail::RoutineState;
using detail::WaitKind;

struct RoutineScheduler::Impl {
    // Ordered by id, so routines are resumed in the order they were started. The unique_ptr keeps
    // each state at a fixed address, which the promises rely on while the map changes.
    std::map<uint64_t, std::unique_ptr<RoutineState>> states;
    uint64_t nextId = 1;
    detail::WorkPool pool;  // after the states: ends first, once every routine is stopped

    // Destroys from the innermost coroutine outwards, so a child goes before the parent whose
    // locals it may refer to. The parent handle is read first because destroy() ends the promise
    // holding it.
    static void destroyChain(RoutineState& st) {
        auto h = st.leaf ? st.leaf : st.top;
        while (h) {
            auto parent = h.promise().parent;
            h.destroy();
            h = parent;
        }
        st.top = st.leaf = {};
    }

    // Resumes the leaf; afterwards removes the state if it ended or was stopped meanwhile.
    void resume(uint64_t id) {
        auto it = states.find(id);
        if (it == states.end()) return;
        RoutineState& st = *it->second;
        st.resuming = true;
        // The code run here may start or stop routines, even this one. As `resuming` is set,
        // stop() merely flags this state, so `st` is still valid afterwards.
        st.leaf.resume();
        st.resuming = false;
        finishIfOver(id);
    }

    void finishIfOver(uint64_t id) {
        auto it = states.find(id);
        if (it == states.end()) return;
        RoutineState& st = *it->second;
        if (st.stopRequested || st.finished) {
            // The frames go before the state, since their promises point to it.
            destroyChain(st);
            states.erase(it);
        }
    }
};

namespace {
RoutineScheduler* gCurrent = nullptr;
}

void detail::awaitWork(RoutinePromise& p, std::shared_ptr<WorkJob> job) {
    setWaitFrame(p);
    p.waitKind = WaitKind::Work;
    // The promise keeps a share of the job so that tick() can poll its `done` flag after the pool
    // has been given the other.
    p.work = job;
    if (p.state && p.state->scheduler) {
        p.state->scheduler->impl_->pool.submit(std::move(job));
    } else {
        job->run();  // no scheduler to hand it to: the routine never resumes anyway
        job->done.store(true, std::memory_order_release);
    }
}

RoutineScheduler::RoutineScheduler() : impl_(new Impl) { gCurrent = this; }

RoutineScheduler::~RoutineScheduler() {
    // Needs impl_ and its map, so it runs before the delete. gCurrent still points here meanwhile,
    // for destructors of routine locals that ask for it.
    stopAll();
    delete impl_;
    // A scheduler created later has taken over gCurrent and must keep it.
    if (gCurrent == this) gCurrent = nullptr;
}

RoutineScheduler* RoutineScheduler::current() { return gCurrent; }

RoutineHandle RoutineScheduler::start(Component* owner, Routine routine) {
    if (!routine.handle) return {};
    auto st = std::make_unique<RoutineState>();
    uint64_t id = impl_->nextId++;
    st->id = id;
    st->owner = owner;
    st->scheduler = this;
    st->top = st->leaf = routine.handle;
    routine.handle.promise().state = st.get();
    // Registered before the first resume, which looks the state up by id. A routine that ends
    // without waiting is already gone when start() returns, and its handle then reports not
    // running.
    impl_->states[id] = std::move(st);
    impl_->resume(id);
    return RoutineHandle{id};
}

void RoutineScheduler::stop(RoutineHandle handle) {
    auto it = impl_->states.find(handle.id);
    // A handle that is zero, or whose routine has ended, is ignored; ids are not reused.
    if (it == impl_->states.end()) return;
    RoutineState& st = *it->second;
    st.stopRequested = true;
    if (st.resuming) return;  // destroyed once its resume returns
    impl_->finishIfOver(handle.id);
}

void RoutineScheduler::stopAllOf(Component* owner) {
    // Collects the ids first, because stop() erases from the map being walked. A null owner
    // matches the routines started without one.
    std::vector<uint64_t> ids;
    for (auto& [id, st] : impl_->states)
        if (st->owner == owner) ids.push_back(id);
    for (auto id : ids) stop(RoutineHandle{id});
}

void RoutineScheduler::stopAll() {
    std::vector<uint64_t> ids;
    for (auto& [id, st] : impl_->states) ids.push_back(id);
    for (auto id : ids) stop(RoutineHandle{id});
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    auto it = impl_->states.find(handle.id);
    // A routine that stops itself counts as not running at once, although its state, and so
    // runningCount(), lasts until its resume returns.
    return it != impl_->states.end() && !it->second->stopRequested;
}

std::any RoutineScheduler::current(RoutineHandle handle) const {
    auto it = impl_->states.find(handle.id);
    return it == impl_->states.end() ? std::any{} : it->second->current;
}

size_t RoutineScheduler::runningCount() const { return impl_->states.size(); }

void RoutineScheduler::beginFrame(uint64_t frame, double scaledTime, double unscaledTime) {
    frame_ = frame;
    scaled_ = scaledTime;
    unscaled_ = unscaledTime;
}

void RoutineScheduler::tick(uint64_t frame, double scaledTime, double unscaledTime) {
    // Sets the clock again so that waits begun by the routines resumed below are measured from
    // this tick.
    beginFrame(frame, scaledTime, unscaledTime);
    impl_->pool.collect();
    constexpr double kEps = 1e-6;  // sums of fixed frame times are not exact
    std::vector<uint64_t> ids;
    ids.reserve(impl_->states.size());
    // Works on a copy of the ids, since resumed routines may start or stop others. One started
    // during this pass has already run its first step and is not visited until the next tick.
    for (auto& [id, st] : impl_->states) ids.push_back(id);
    for (auto id : ids) {
        auto it = impl_->states.find(id);
        if (it == impl_->states.end()) continue;
        RoutineState& st = *it->second;
        if (st.stopRequested || !st.leaf) continue;
        auto& p = st.leaf.promise();
        bool ready = false;
        switch (p.waitKind) {
            case WaitKind::None: ready = true; break;
            case WaitKind::NextFrame: ready = frame > p.waitFrame; break;
            // Without the tolerance a wait could end a frame late: ten steps of 0.1 add up to
            // 0.9999999999999999, just short of 1.0.
            case WaitKind::Seconds: ready = frame > p.waitFrame && scaledTime + kEps >= p.waitUntilTime; break;
            case WaitKind::RealSeconds: ready = frame > p.waitFrame && unscaledTime + kEps >= p.waitUntilTime; break;
            // The frame test comes first, so the predicate is not called in the frame in which the
            // wait began.
            case WaitKind::Until: ready = frame > p.waitFrame && p.predicate(); break;
            case WaitKind::While: ready = frame > p.waitFrame && !p.predicate(); break;
            case WaitKind::Child: ready = false; break;
            // The acquire load makes what was written before the matching release store, such as
            // the job's result, visible to the routine.
            case WaitKind::Work: ready = frame > p.waitFrame && p.work->done.load(std::memory_order_acquire); break;
        }
        if (ready) {
            // Cleared before resuming, because the coroutine may store its next wait in this same
            // promise, or end and destroy it.
            p.waitKind = WaitKind::None;
            p.predicate = nullptr;
            impl_->resume(id);
        }
    }
}

// Takes the smallest remainder over both clocks: 0.4 scaled seconds and 0.25 real seconds left
// give 0.25. The result is zero or negative when a wait is already due.
std::optional<double> RoutineScheduler::secondsToNextTimedWait() const {
    std::optional<double> best;
    for (auto& [id, st] : impl_->states) {
        if (st->stopRequested || !st->leaf) continue;
        auto& p = st->leaf.promise();
        double left;
        if (p.waitKind == WaitKind::Seconds)
            left = p.waitUntilTime - scaled_;
        else if (p.waitKind == WaitKind::RealSeconds)
            left = p.waitUntilTime - unscaled_;
        else
            continue;
        if (!best || left < *best) best = left;
    }
    return best;
}

}  // namespace eng
