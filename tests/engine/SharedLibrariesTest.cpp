// Libraries opened for a lease and closed when the last lease goes, with a small library of our
// own (tests/data/sharedlib/tiny.c) that no test binary links.
#include "engine/core/SharedLibraries.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/Log.h"

// The library's function, and one it does not have.
extern "C" int pp_tiny_count(void);
extern "C" int pp_tiny_missing(void);

namespace {

// One list drives both the struct's pointers and the function that fills them, so a function added
// here reaches both and the two cannot drift apart.
#define TINY_FUNCTIONS(X) X(tiny, pp_tiny_count)
struct TinyLib {
    TINY_FUNCTIONS(ENG_LIB_POINTER)
};
void resolveTiny(TinyLib& t, eng::LibrarySymbols& s) { TINY_FUNCTIONS(ENG_LIB_RESOLVE) }

// Holds the function the library does have as well as the missing one, so the failure comes from a
// single absent name, not from an unusable library.
#define MISSING_FUNCTIONS(X) X(tiny, pp_tiny_count) X(tiny, pp_tiny_missing)
struct MissingLib {
    MISSING_FUNCTIONS(ENG_LIB_POINTER)
};
void resolveMissing(MissingLib& t, eng::LibrarySymbols& s) { MISSING_FUNCTIONS(ENG_LIB_RESOLVE) }

}  // namespace

TEST(SharedLibrariesTest, TheLastLeaseUnloadsAndTheNextLoadsAgain) {
    eng::LibraryGroup<TinyLib> tiny("Counting", {{"tiny", PP_TINYLIB_PATH}}, resolveTiny);
    ASSERT_FALSE(tiny.mapped()) << "nothing is loaded before the first lease";
    {
        eng::LibraryLease lease = tiny.acquire();
        ASSERT_TRUE(lease);
        EXPECT_TRUE(tiny.mapped());
        // The library counts its own calls, so the number shows whether it is still the same
        // loaded copy: 1, 2 and later 3 while a lease is held, then 1 again after a reload.
        EXPECT_EQ(tiny().pp_tiny_count(), 1);
        EXPECT_EQ(tiny().pp_tiny_count(), 2);

        eng::LibraryLease copy = lease;  // shares
        // The move hands over one of the two shares and leaves `lease` empty, so after
        // `moved.reset()` the copy is the sole holder.
        eng::LibraryLease moved = std::move(lease);
        EXPECT_FALSE(lease);
        moved.reset();
        EXPECT_TRUE(tiny.leased()) << "the copy still holds it";
        EXPECT_EQ(tiny().pp_tiny_count(), 3) << "and the library stayed loaded";
        // Assigning an empty lease gives up the last share here, before the scope ends, so the
        // unloading can be checked at once.
        copy = eng::LibraryLease{};
        EXPECT_FALSE(tiny.leased());
        EXPECT_FALSE(tiny.mapped()) << "the last lease unloaded it";
    }
    eng::LibraryLease again = tiny.acquire();
    ASSERT_TRUE(again);
    // A 4 here would mean the old copy had stayed in the process.
    EXPECT_EQ(tiny().pp_tiny_count(), 1) << "loaded afresh";
}

TEST(SharedLibrariesTest, LeasesFromManyThreadsLeaveNothingLoaded) {
    eng::LibraryGroup<TinyLib> tiny("Counting", {{"tiny", PP_TINYLIB_PATH}}, resolveTiny);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < 200; ++n) {
                eng::LibraryLease lease = tiny.acquire();
                // A failed ASSERT returns from the lambda, so it ends this thread's loop and not
                // the test.
                ASSERT_TRUE(lease);
                // The exact number depends on the other threads, which call the same counter and
                // may let the library unload between rounds.
                EXPECT_GT(tiny().pp_tiny_count(), 0);
                eng::LibraryLease copy = lease;
            }
        });
    // The leases are locals of the loops, so once the threads are joined none is left and the
    // checks below cannot race.
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(tiny.leased());
    EXPECT_FALSE(tiny.mapped());
}

TEST(SharedLibrariesTest, AGroupThatCannotLoadIsOffLoggedOnceAndLeavesNothingMapped) {
    struct Case {
        const char* name;
        std::vector<eng::SharedLibraries::Library> libs;
        bool missingFunction;
        const char* logged;
    };
    const Case cases[] = {
        {"a library missing",
         {{"tiny", PP_TINYLIB_PATH}, {"none", "libpp-no-such-library.so.9"}},
         false,
         "Counting is off: cannot load libpp-no-such-library.so.9"},
        {"a function missing",
         {{"tiny", PP_TINYLIB_PATH}},
         true,
         "Counting is off: " PP_TINYLIB_PATH " has no pp_tiny_missing"},
    };
    // Two leases asked for: neither is given, the libraries opened before the failure are closed.
    auto tryTwice = [](auto& group) {
        EXPECT_FALSE(group.acquire());
        EXPECT_FALSE(group.acquire());
        EXPECT_FALSE(group.mapped());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps the other case's lines out of the count.
        eng::LogCapture log;
        // The function table is a template argument, so the case picks between two group types;
        // the generic lambda takes either.
        if (c.missingFunction) {
            eng::LibraryGroup<MissingLib> group("Counting", c.libs, resolveMissing);
            tryTwice(group);
        } else {
            eng::LibraryGroup<TinyLib> group("Counting", c.libs, resolveTiny);
            tryTwice(group);
        }
        EXPECT_EQ(log.count(c.logged), 1) << "logged once, not retried";
    }
}
