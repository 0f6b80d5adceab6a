#pragma once
// Typed key/value store for small settings (ints, floats, strings), kept in memory and saved to
// one JSON file in the data folder.
//
// - Reads and writes touch memory only; save() writes the file atomically (see
//   Files::writeAtomic), so a crash or kill during save leaves the old or the new file.
// - A key holds one type at a time: setting it with another type replaces it, and a getter of
//   the wrong type returns its default.
// - A file that is not valid JSON or not of the expected shape is renamed aside to
//   "<name>.corrupt-<unix time>" with a warning, and the store starts empty.
// Thread-safe (one lock per store); normally used from the main thread.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <variant>

namespace eng {

class Preferences {
public:
    static constexpr const char* kFileName = "prefs.json";
    // A preferences file larger than this is not read; it is set aside like a corrupt one.
    static constexpr std::int64_t kMaxFileBytes = 4 * 1024 * 1024;

    // An in-memory store that saves nowhere (save() logs once and returns false).
    Preferences();
    // A store backed by `file`, loaded now (missing file: empty store).
    explicit Preferences(std::filesystem::path file);

    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The process-wide store. Before openShared() it saves nowhere.
    static Preferences& shared();
    // Backs the shared store with dataFolder/prefs.json and loads it, dropping anything set
    // before. The engine calls it once at start-up, before game code runs.
    static void openShared(const std::filesystem::path& dataFolder);

    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();

    // Writes every value to the file. False (logged) when the store has no file or the write
    // failed; the previous file is then intact.
    bool save();

    // Empty for an in-memory store.
    std::filesystem::path file() const;

private:
    using Value = std::variant<int, float, std::string>;

    void loadLocked();

    mutable std::mutex mutex_;
    // Held across snapshot and write so concurrent saves reach the disk in call order.
    std::mutex saveMutex_;
    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    bool warnedNoFile_ = false;
};

}  // namespace eng
