#pragma once
// A group of shared libraries loaded with dlopen when a feature first needs them and closed again
// when it is done, so libraries that only one rare action uses (video, a parent's photo import)
// cost neither start-up time nor resident memory for the rest of the run.
//
// Whatever calls into the group holds a LibraryLease for as long as it does (any thread); the
// first lease opens the libraries and fills the caller's table of function pointers, the last one
// to go clears the table and closes them, and a later lease opens them again. A group that cannot
// be loaded (a library or a function missing) is logged once and yields empty leases from then
// on: the feature is off, the rest of the game goes on.
//
//     #define MY_FUNCTIONS(X) X(z, zlibVersion) X(z, inflate)
//     struct ZTable { MY_FUNCTIONS(ENG_LIB_POINTER) };
//     eng::LibraryGroup<ZTable> gZ("Unpacking", {{"z", "libz.so.1"}},
//                                  [](ZTable& t, eng::LibrarySymbols& s) { MY_FUNCTIONS(ENG_LIB_RESOLVE) });
//     if (eng::LibraryLease lease = gZ.acquire()) gZ().zlibVersion();
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Assert.h"

namespace eng {

class SharedLibraries;

// A share in a loaded group. Copies share too; an empty lease holds nothing.
class LibraryLease {
public:
    LibraryLease() = default;
    LibraryLease(const LibraryLease& other);
    LibraryLease& operator=(const LibraryLease& other);
    LibraryLease(LibraryLease&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    LibraryLease& operator=(LibraryLease&& other) noexcept;
    ~LibraryLease() { reset(); }
    // Gives the share up; the last one closes the libraries.
    void reset();
    explicit operator bool() const { return owner_ != nullptr; }

private:
    friend class SharedLibraries;
    explicit LibraryLease(SharedLibraries* owner) : owner_(owner) {}
    SharedLibraries* owner_ = nullptr;
};

// Looks functions up in a group being opened; a missing one is logged and refuses the group.
class LibrarySymbols {
public:
    // The function `name` of the library keyed `lib`; null when there is none.
    void* operator()(const char* lib, const char* name);
    // Whether a function looked up so far was missing (the group is then refused).
    bool missing() const { return missing_; }

private:
    friend class SharedLibraries;
    LibrarySymbols(const SharedLibraries& owner, const std::vector<void*>& handles)
        : owner_(owner), handles_(handles) {}
    const SharedLibraries& owner_;
    const std::vector<void*>& handles_;
    bool missing_ = false;
};

class SharedLibraries {
public:
    struct Library {
        std::string key;     // how the table names it ("avcodec")
        std::string soname;  // what dlopen is given ("libavcodec.so.59")
    };
    // `what` names the feature in log lines ("Video"). `libraries` in load order, each before
    // those that need it. `bind` fills the table (under the group's lock); `unbind` clears it
    // before the libraries are closed (`opened`: after the group was in use, not a refused one).
    SharedLibraries(std::string what, std::vector<Library> libraries, std::function<void(LibrarySymbols&)> bind,
                    std::function<void(bool opened)> unbind);
    SharedLibraries(const SharedLibraries&) = delete;
    SharedLibraries& operator=(const SharedLibraries&) = delete;

    // Opens the group when no lease holds it; empty when it cannot be opened (logged once, not
    // retried).
    LibraryLease acquire();
    // Whether a lease is held now.
    bool leased() const;
    // Whether any library of the group is mapped into the process now (asks the dynamic loader:
    // another user may hold one too).
    bool mapped() const;

private:
    friend class LibraryLease;
    friend class LibrarySymbols;
    bool open();   // under mutex_
    void close();  // under mutex_
    void share();
    void release();

    const std::string what_;
    const std::vector<Library> libraries_;
    const std::function<void(LibrarySymbols&)> bind_;
    const std::function<void(bool)> unbind_;
    mutable std::mutex mutex_;
    std::vector<void*> handles_;
    std::atomic<int> leases_{0};  // changed under mutex_, read without it
    bool failed_ = false;
};

// A group with its table of function pointers (a struct of ENG_LIB_POINTER lines). `onOpen`
// runs once the table is filled (a library's own set-up), `onClose` before it is cleared and the
// libraries closed (their clean-up).
template <class Table>
class LibraryGroup {
public:
    LibraryGroup(std::string what, std::vector<SharedLibraries::Library> libraries,
                 void (*resolve)(Table&, LibrarySymbols&), void (*onOpen)(const Table&) = nullptr,
                 void (*onClose)(const Table&) = nullptr)
        : libs_(
              std::move(what), std::move(libraries),
              [this, resolve, onOpen](LibrarySymbols& symbols) {
                  resolve(table_, symbols);
                  if (onOpen && !symbols.missing()) onOpen(table_);
              },
              [this, onClose](bool opened) {
                  if (onClose && opened) onClose(table_);
                  table_ = Table{};
              }) {}

    LibraryLease acquire() { return libs_.acquire(); }
    // The loaded functions; only while the caller holds a lease.
    const Table& operator()() const {
        ENG_ASSERT(libs_.leased(), "a library function called without a lease");
        return table_;
    }
    bool leased() const { return libs_.leased(); }
    bool mapped() const { return libs_.mapped(); }

private:
    Table table_;
    SharedLibraries libs_;
};

}  // namespace eng

// One line of a table: a pointer typed as the function's declaration in its header.
#define ENG_LIB_POINTER(lib, name) decltype(&::name) name = nullptr;
// One line of a resolve function with parameters (Table& t, LibrarySymbols& s).
#define ENG_LIB_RESOLVE(lib, name) t.name = reinterpret_cast<decltype(&::name)>(s(#lib, #name));
