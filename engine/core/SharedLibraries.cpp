/*
 * Counts leases on a group of dynamic libraries and ties the group's lifetime to that count. The
 * first acquire() opens the libraries and has bind_ look up the functions through LibrarySymbols;
 * the last release() runs unbind_ and then closes them. One mutex covers these steps, so bind_ and
 * unbind_ must not take or drop a lease of the same group.
 */
#include "engine/core/SharedLibraries.h"

#include <dlfcn.h>

#include "engine/core/Log.h"

namespace eng {

LibraryLease::LibraryLease(const LibraryLease& other) : owner_(other.owner_) {
    if (owner_) owner_->share();
}

LibraryLease& LibraryLease::operator=(const LibraryLease& other) {
    if (this != &other) {
        // The new share is taken before the old one is dropped, so assigning between leases of one
        // group cannot close it in passing.
        LibraryLease copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LibraryLease& LibraryLease::operator=(LibraryLease&& other) noexcept {
    if (this != &other) {
        reset();
        owner_ = std::exchange(other.owner_, nullptr);
    }
    return *this;
}

void LibraryLease::reset() {
    // owner_ is emptied first, so a second reset(), or the destructor after one, releases nothing.
    if (SharedLibraries* owner = std::exchange(owner_, nullptr)) owner->release();
}

void* LibrarySymbols::operator()(const char* lib, const char* name) {
    // libraries_ and handles_ share indices: open() pushes handles in list order and calls bind_
    // only once all are loaded.
    for (size_t i = 0; i < owner_.libraries_.size(); ++i) {
        if (owner_.libraries_[i].key != lib) continue;
        if (void* f = ::dlsym(handles_[i], name)) return f;
        Log::warning(owner_.what_ + " is off: " + owner_.libraries_[i].soname + " has no " + name);
        missing_ = true;
        return nullptr;
    }
    ENG_ASSERT(false, owner_.what_ + ": no library keyed " + lib);
    missing_ = true;
    return nullptr;
}

SharedLibraries::SharedLibraries(std::string what, std::vector<Library> libraries,
                                 std::function<void(LibrarySymbols&)> bind, std::function<void(bool)> unbind)
    : what_(std::move(what)), libraries_(std::move(libraries)), bind_(std::move(bind)), unbind_(std::move(unbind)) {}

LibraryLease SharedLibraries::acquire() {
    std::lock_guard<std::mutex> lk(mutex_);
    if (leases_ == 0) {
        // A failure is final for this group: later calls return an empty lease without trying to
        // load again.
        if (failed_) return {};
        if (!open()) {
            failed_ = true;
            return {};
        }
    }
    // Counted only after open() succeeds, so leased() is still false while bind_ runs.
    ++leases_;
    return LibraryLease(this);
}

bool SharedLibraries::leased() const { return leases_.load() > 0; }

bool SharedLibraries::mapped() const {
    // RTLD_NOLOAD loads nothing, but a handle it returns adds a reference, which dlclose gives
    // back.
    for (const Library& l : libraries_)
        if (void* h = ::dlopen(l.soname.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            ::dlclose(h);
            return true;
        }
    return false;
}

bool SharedLibraries::open() {
    for (const Library& l : libraries_) {
        void* h = ::dlopen(l.soname.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            // Read before close(), whose dlclose calls could replace the message.
            const char* why = ::dlerror();
            Log::warning(what_ + " is off: cannot load " + l.soname + " (" + (why ? why : "?") + ")");
            close();
            return false;
        }
        handles_.push_back(h);
    }
    LibrarySymbols symbols(*this, handles_);
    bind_(symbols);
    if (symbols.missing_) {
        // The table may be partly filled, so it is cleared before the code goes. False tells
        // LibraryGroup to skip onClose, as onOpen did not run either.
        unbind_(false);
        close();
        return false;
    }
    return true;
}

void SharedLibraries::close() {
    // Dependants first, the reverse of the load order.
    while (!handles_.empty()) {
        ::dlclose(handles_.back());
        handles_.pop_back();
    }
}

void SharedLibraries::share() {
    std::lock_guard<std::mutex> lk(mutex_);
    ++leases_;  // the lease copied keeps the count above zero meanwhile
}

void SharedLibraries::release() {
    std::lock_guard<std::mutex> lk(mutex_);
    // With two leases, the first release leaves 1 and returns; the second reaches 0 and closes the
    // group.
    if (--leases_ > 0) return;
    // No lease, so nothing holds an object of the libraries or a pointer into the table: the
    // table is cleared before the code it points at goes.
    unbind_(true);
    close();
}

}  // namespace eng
