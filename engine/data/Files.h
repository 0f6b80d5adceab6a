#pragma once
// File helpers for the app's data folder and resource files.
//
// Contract for every function here: never throws. Disk failures are logged (warning) and yield
// the safe value named on each function. A missing file is an ordinary answer, not an error, and
// is not logged. Safe to call from any thread; the functions share no state.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Files {
public:
    // True when something (file, folder, ...) exists at the path.
    static bool exists(const std::filesystem::path& path);
    // Size in bytes of a regular file; -1 when missing or not a regular file.
    static std::int64_t length(const std::filesystem::path& path);
    // Whole content of a regular file; nullopt when missing or unreadable.
    // Only regular files are read (a FIFO or device is refused without blocking), and only up to
    // maxBytes: a longer file is refused (logged) rather than read into memory.
    static constexpr std::int64_t kDefaultMaxReadBytes = 256LL * 1024 * 1024;
    static std::optional<std::string> readText(const std::filesystem::path& path,
                                               std::int64_t maxBytes = kDefaultMaxReadBytes);
    static std::optional<std::vector<std::uint8_t>> readBytes(const std::filesystem::path& path,
                                                              std::int64_t maxBytes = kDefaultMaxReadBytes);

    // Replaces the file's content so that a crash or kill at any moment leaves either the old or
    // the new content, never a mix: writes a temporary file in the same folder, flushes it to
    // disk, renames it over the target and flushes the folder. Creates missing parent folders.
    // Returns false (logged) on failure; the old content is then untouched.
    static bool writeAtomic(const std::filesystem::path& path, std::string_view data);
    static bool writeAtomic(const std::filesystem::path& path, const std::vector<std::uint8_t>& data);
    // Deletes temporaries that writeAtomic(path, ...) left behind when its process was killed.
    // Call only when no other writer of the same path is running (e.g. at start-up).
    static void removeStaleTemporaries(const std::filesystem::path& path);

    // Removes a file or an empty folder. True when nothing is left at the path (a missing path
    // counts as removed).
    static bool remove(const std::filesystem::path& path);
    // Names (not paths) of the entries in a folder, sorted; empty when missing or unreadable.
    static std::vector<std::string> list(const std::filesystem::path& folder);
    // Creates the folder and its missing parents, each new one for its user alone (0700); files
    // written by writeAtomic are 0600. True when the folder exists afterwards.
    static bool createFolders(const std::filesystem::path& folder);
};

// The app's persistent data folder (preferences, "my_app_data", downloaded content).
// Default: $XDG_DATA_HOME/puzzle-parade when XDG_DATA_HOME is set and absolute, else
// ~/.local/share/puzzle-parade. Created on first use of path(). Thread-safe.
class DataFolder {
public:
    static std::filesystem::path path();
    // Overrides the folder (command line --data-dir, tests). An empty path restores the default.
    static void setPath(const std::filesystem::path& folder);
    // The default folder: $XDG_DATA_HOME/puzzle-parade, else ~/.local/share/puzzle-parade with
    // $HOME, else with the home folder of the user's account. Empty when none of them is an
    // absolute path (the game never falls back to the current folder).
    static std::filesystem::path defaultFolder();
    // Creates the folder when missing; true when the game can write files in it.
    static bool usable(const std::filesystem::path& folder);
    // Makes the folder and everything in it its user's alone: folders 0700, files 0600 (an
    // older version left them readable by every local user). Links are neither changed nor
    // followed. Called at every start.
    static void keepPrivate(const std::filesystem::path& folder);
    // The same from given values (null = unset); exposed for tests.
    static std::filesystem::path defaultPath(const char* xdgDataHome, const char* home,
                                             const char* accountHome = nullptr);
};

}  // namespace eng
