/*
 * Reads, replaces, lists and removes files with POSIX calls and std::filesystem, turning failures
 * into logged warnings and plain return values. Both readers share readWhole and both writers
 * share writeAtomicImpl, which first creates the parent folders through createFolders. The data
 * folder code below picks a folder from the override or the environment and creates it the same
 * way. The override is guarded by its own mutex; the only other state kept between calls is the
 * counter that makes temporary names unique.
 */
#include "engine/data/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "engine/core/Log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

std::string describe(const fs::path& path, const std::string& what, int err) {
    return "files: " + what + " " + path.string() + ": " + std::strerror(err);
}

// Reads a regular file in one go; nullopt when missing (silently) or on error (logged).
template <typename Buffer>
std::optional<Buffer> readWhole(const fs::path& path, std::int64_t maxBytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A missing file, or a path that runs through something that is not a folder, is an
        // ordinary answer and stays out of the log.
        if (errno != ENOENT && errno != ENOTDIR) Log::warning(describe(path, "cannot open", errno));
        return std::nullopt;
    }
    struct stat st {};
    // The check is made on the open descriptor, not the path, so it describes the very file that
    // is read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Log::warning("files: not a regular file: " + path.string());
        ::close(fd);
        return std::nullopt;
    }
    if (st.st_size > maxBytes) {
        Log::warning("files: " + path.string() + " is larger than " + std::to_string(maxBytes) + " bytes; not read");
        ::close(fd);
        return std::nullopt;
    }
    Buffer out;
    // The reported size is only a first guess; the loop goes on until read() returns 0. For a
    // 10-byte file the buffer starts at 10, fills, grows to 4106, the next read gives 0 and the
    // buffer is cut back to 10. A file that shrank simply ends early.
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    for (;;) {
        if (done == out.size()) {
            // The file grew while reading: take more, but never past the cap.
            if (static_cast<std::int64_t>(out.size()) >= maxBytes) {
                Log::warning("files: " + path.string() + " grew past " + std::to_string(maxBytes) + " bytes; not read");
                ::close(fd);
                return std::nullopt;
            }
            out.resize(std::min<size_t>(out.size() + 4096, static_cast<size_t>(maxBytes)));
        }
        ssize_t n = ::read(fd, reinterpret_cast<char*>(out.data()) + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Log::warning(describe(path, "cannot read", errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(done);
    return out;
}

// Loops because write() may take only part of the data. On failure errno is left as write() set
// it, for the caller to report.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Shared by the writer and removeStaleTemporaries, so both must keep using it. For "save.json" it
// gives ".save.json.tmp-", to which the writer adds the process id and a counter, such as
// "4321-0".
std::string temporaryPrefix(const fs::path& target) { return "." + target.filename().string() + ".tmp-"; }

bool writeAtomicImpl(const fs::path& path, const char* data, size_t size) {
    if (path.filename().empty()) {
        Log::warning("files: cannot write to a folder path: " + path.string());
        return false;
    }
    fs::path folder = path.parent_path();
    // A bare file name has an empty parent path, which stands for the current folder.
    if (folder.empty()) folder = ".";
    if (!Files::createFolders(folder)) return false;

    // Unique per process and call, so concurrent writers of one path never share a temporary.
    static std::atomic<unsigned> counter{0};
    // The temporary lies in the target's own folder because rename() cannot move a file between
    // file systems.
    fs::path temp =
        folder / (temporaryPrefix(path) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
    // The app's files are its user's alone (they hold the install id, progress and logs).
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::warning(describe(temp, "cannot create", errno));
        return false;
    }
    bool ok = writeAll(fd, data, size);
    // Kept at once, since the later calls may overwrite errno; the first failure is the one
    // logged.
    int err = errno;
    // The data must be on disk before the rename; otherwise a power cut could leave the new name
    // pointing at incomplete content.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        Log::warning(describe(path, "cannot write", err));
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is durable only once the folder entry is on disk too.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place here, so failing to open or flush the folder does not
    // turn the result into false.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace

bool Files::exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::int64_t Files::length(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return -1;
    auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

std::optional<std::string> Files::readText(const fs::path& path, std::int64_t maxBytes) {
    return readWhole<std::string>(path, maxBytes);
}

std::optional<std::vector<std::uint8_t>> Files::readBytes(const fs::path& path, std::int64_t maxBytes) {
    return readWhole<std::vector<std::uint8_t>>(path, maxBytes);
}

bool Files::writeAtomic(const fs::path& path, std::string_view data) {
    return writeAtomicImpl(path, data.data(), data.size());
}

bool Files::writeAtomic(const fs::path& path, const std::vector<std::uint8_t>& data) {
    return writeAtomicImpl(path, reinterpret_cast<const char*>(data.data()), data.size());
}

void Files::removeStaleTemporaries(const fs::path& path) {
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::string prefix = temporaryPrefix(path);
    // list() returns a finished copy of the names, so removing files inside the loop does not
    // disturb the iteration.
    for (const std::string& name : list(folder)) {
        if (name.rfind(prefix, 0) == 0) remove(folder / name);
    }
}

bool Files::remove(const fs::path& path) {
    std::error_code ec;
    // For a missing path fs::remove returns false without setting ec, so only ec tells a failure
    // from nothing to do.
    fs::remove(path, ec);
    if (ec) {
        Log::warning("files: cannot remove " + path.string() + ": " + ec.message());
        return false;
    }
    return true;
}

std::vector<std::string> Files::list(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        if (ec != std::errc::no_such_file_or_directory)
            Log::warning("files: cannot list " + folder.string() + ": " + ec.message());
        return names;
    }
    // A failed increment sets ec and also moves the iterator to the end, so ec is looked at again
    // after the loop. The names gathered up to then are still returned.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        names.push_back(it->path().filename().string());
    }
    if (ec) Log::warning("files: listing " + folder.string() + " stopped: " + ec.message());
    std::sort(names.begin(), names.end());
    return names;
}

bool Files::createFolders(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    // Each missing level is made for its user alone, from the top down.
    std::vector<fs::path> missing;
    // Collects missing levels from the deepest up: for /a/b/c with only /a present, it holds
    // /a/b/c, then /a/b. symlink_status makes a dangling link count as present, so the walk stops
    // there. The root is its own parent, hence the break.
    for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    // Walked in reverse so that a parent exists before its child. EEXIST is no error, as another
    // process may have made the level meanwhile; the folder check afterwards decides the result.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) ec = std::error_code(errno, std::generic_category());
    if (fs::is_directory(folder, ec)) return true;
    Log::warning("files: cannot create folder " + folder.string() +
                 (ec ? ": " + ec.message() : std::string(": not a folder")));
    return false;
}

// ---- DataFolder ---------------------------------------------------------------------------

namespace {
std::mutex dataFolderMutex;
fs::path dataFolderOverride;
}  // namespace

fs::path DataFolder::defaultPath(const char* xdgDataHome, const char* home, const char* accountHome) {
    // The XDG rules ignore relative values; so do we for the home folders, so that the game
    // never writes into whatever folder it was started from.
    if (xdgDataHome && xdgDataHome[0] == '/') return fs::path(xdgDataHome) / "puzzle-parade";
    // With XDG_DATA_HOME "data" and HOME "/home/u", the relative first value is skipped and the
    // result is /home/u/.local/share/puzzle-parade.
    for (const char* h : {home, accountHome})
        if (h && h[0] == '/') return fs::path(h) / ".local" / "share" / "puzzle-parade";
    return {};
}

bool DataFolder::usable(const fs::path& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    Files::createFolders(folder);
    // Creating an entry in a folder takes both write and search permission on it.
    return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

void DataFolder::keepPrivate(const fs::path& folder) {
    std::error_code ec;
    // symlink_status does not follow links, so a data folder that is itself a link is left alone.
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return;
    ::chmod(folder.c_str(), 0700);
    // Links are left as they are (and never followed): only what lies in the folder is mended.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        // The iterator enters a folder only on the next increment, so the folder already has its
        // owner's full access by then. Files change only when group or others hold some
        // permission: 0644 & 077 is 044, so it becomes 0600, while 0400 stays as it is.
        if (fs::is_directory(st))
            ::chmod(it->path().c_str(), 0700);
        else if (fs::is_regular_file(st) && (static_cast<unsigned>(st.permissions()) & 077) != 0)
            ::chmod(it->path().c_str(), 0600);
    }
    if (ec) Log::warning("files: cannot make " + folder.string() + " private: " + ec.message());
}

fs::path DataFolder::defaultFolder() {
    const passwd* pw = ::getpwuid(::getuid());
    return defaultPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), pw ? pw->pw_dir : nullptr);
}

fs::path DataFolder::path() {
    fs::path folder;
    {
        // Held only for the copy, so that no disk work happens under the lock.
        std::lock_guard lock(dataFolderMutex);
        folder = dataFolderOverride;
    }
    if (folder.empty()) folder = defaultFolder();
    if (folder.empty()) return folder;  // no home folder at all: nothing can be kept
    Files::createFolders(folder);
    return folder;
}

void DataFolder::setPath(const fs::path& folder) {
    std::lock_guard lock(dataFolderMutex);
    dataFolderOverride = folder;
}

}  // namespace eng
