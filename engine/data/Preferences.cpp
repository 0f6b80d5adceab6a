#include "engine/data/Preferences.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/Files.h"

namespace eng {

namespace fs = std::filesystem;
using nlohmann::json;

// File shape, one object per value type so a key's type survives the round trip:
//   {"version": 1, "int": {"k": 3}, "float": {"f": 0.5}, "string": {"s": "x"}}
namespace {

constexpr int kFormatVersion = 1;

constexpr int kKeptCorruptCopies = 3;

// Fills `out` with every sound value of the parsed document and logs each one it drops (a value
// of the wrong type, a number out of range, a section it does not know), naming the file. False
// only when the document is not an object at all.
bool decode(const json& doc, const fs::path& file, std::map<std::string, std::variant<int, float, std::string>>& out) {
    if (!doc.is_object()) return false;
    auto drop = [&](const std::string& what) {
        Log::warning("preferences: " + file.string() + ": " + what + " ignored");
    };
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& section = it.key();
        const json& values = it.value();
        if (section == "version") {
            // A newer format still shares the three typed sections; read what we know.
            if (!values.is_number_integer() || values.get<long long>() != kFormatVersion)
                Log::warning("preferences: " + file.string() + " has format " + values.dump() +
                             "; reading what is known");
            continue;
        }
        if (section != "int" && section != "float" && section != "string") {
            drop("section \"" + section + "\"");
            continue;
        }
        if (!values.is_object()) {
            drop("section \"" + section + "\" (not an object)");
            continue;
        }
        for (auto v = values.begin(); v != values.end(); ++v) {
            const json& value = v.value();
            const std::string where = section + " value \"" + v.key() + "\"";
            if (section == "int") {
                if (!value.is_number_integer()) {
                    drop(where + " (not a whole number)");
                    continue;
                }
                bool fits = value.is_number_unsigned()
                                ? value.get<unsigned long long>() <=
                                      static_cast<unsigned long long>(std::numeric_limits<int>::max())
                                : (value.get<long long>() >= std::numeric_limits<int>::min() &&
                                   value.get<long long>() <= std::numeric_limits<int>::max());
                if (!fits) {
                    drop(where + " (out of range)");
                    continue;
                }
                out[v.key()] = static_cast<int>(value.get<long long>());
            } else if (section == "float") {
                double d = value.is_number() ? value.get<double>() : std::nan("");
                if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
                    drop(where + " (not a finite number)");
                    continue;
                }
                out[v.key()] = static_cast<float>(d);
            } else {
                if (!value.is_string()) {
                    drop(where + " (not a string)");
                    continue;
                }
                out[v.key()] = value.get<std::string>();
            }
        }
    }
    return true;
}

// Removes all but the newest kKeptCorruptCopies set-aside copies of `file`.
void pruneCorruptCopies(const fs::path& file) {
    const std::string prefix = file.filename().string() + ".corrupt-";
    std::vector<std::pair<fs::file_time_type, fs::path>> copies;
    for (const std::string& name : Files::list(file.parent_path())) {
        if (name.rfind(prefix, 0) != 0) continue;
        std::error_code ec;
        fs::path p = file.parent_path() / name;
        auto t = fs::last_write_time(p, ec);
        if (!ec) copies.emplace_back(t, p);
    }
    if (copies.size() <= static_cast<size_t>(kKeptCorruptCopies)) return;
    std::sort(copies.begin(), copies.end());
    for (size_t i = 0; i + kKeptCorruptCopies < copies.size(); ++i) Files::remove(copies[i].second);
}

}  // namespace

Preferences::Preferences() = default;

Preferences::Preferences(fs::path file) : file_(std::move(file)) {
    std::lock_guard lock(mutex_);
    loadLocked();
}

Preferences& Preferences::shared() {
    static Preferences instance;
    return instance;
}

void Preferences::openShared(const fs::path& dataFolder) {
    Preferences& p = shared();
    std::lock_guard lock(p.mutex_);
    p.file_ = dataFolder / kFileName;
    p.values_.clear();
    p.warnedNoFile_ = false;
    p.loadLocked();
}

void Preferences::loadLocked() {
    values_.clear();
    // Leftovers of a save that was killed; the real file is complete either way.
    Files::removeStaleTemporaries(file_);
    const bool tooLarge = Files::length(file_) > kMaxFileBytes;
    if (!tooLarge) {
        std::optional<std::string> text = Files::readText(file_, kMaxFileBytes);
        if (!text) return;  // missing, or not a regular file (logged): start empty
        json doc = json::parse(*text, nullptr, /*allow_exceptions=*/false);
        std::map<std::string, Value> loaded;
        if (!doc.is_discarded() && decode(doc, file_, loaded)) {
            values_ = std::move(loaded);
            return;
        }
    }
    // Keep the damaged file for inspection rather than overwriting it on the next save.
    // A second corrupt file in the same second must not replace the first copy.
    const std::string stamp = ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    fs::path aside = file_;
    aside += stamp;
    for (int n = 1; Files::exists(aside) && n < 1000; ++n) {
        aside = file_;
        aside += stamp + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(file_, aside, ec);
    if (ec) {
        Log::warning("preferences: " + file_.string() + " is corrupt and could not be set aside (" + ec.message() +
                     "); starting empty");
    } else {
        Log::warning("preferences: " + file_.string() + " is corrupt; moved to " + aside.string() + "; starting empty");
        pruneCorruptCopies(file_);
    }
}

int Preferences::getInt(const std::string& key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float Preferences::getFloat(const std::string& key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string Preferences::getString(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void Preferences::setInt(const std::string& key, int value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
}

void Preferences::setFloat(const std::string& key, float value) {
    // JSON has no NaN or infinity; storing one would make the file unwritable.
    if (!std::isfinite(value)) {
        Log::warning("preferences: ignoring non-finite float for key " + key);
        return;
    }
    std::lock_guard lock(mutex_);
    values_[key] = value;
}

void Preferences::setString(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
}

bool Preferences::hasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) != 0;
}

void Preferences::deleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
}

void Preferences::deleteAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
}

bool Preferences::save() {
    std::lock_guard saveLock(saveMutex_);
    std::string text;
    fs::path file;
    {
        std::lock_guard lock(mutex_);
        if (file_.empty()) {
            if (!warnedNoFile_) {
                Log::warning("preferences: no data folder opened yet; values are kept in memory only");
                warnedNoFile_ = true;
            }
            return false;
        }
        json doc = json::object();
        doc["version"] = kFormatVersion;
        json ints = json::object(), floats = json::object(), strings = json::object();
        for (const auto& [key, value] : values_) {
            if (const int* i = std::get_if<int>(&value))
                ints[key] = *i;
            else if (const float* f = std::get_if<float>(&value))
                floats[key] = *f;
            else
                strings[key] = std::get<std::string>(value);
        }
        doc["int"] = std::move(ints);
        doc["float"] = std::move(floats);
        doc["string"] = std::move(strings);
        // Invalid UTF-8 in a string is replaced rather than failing the whole save.
        text = doc.dump(1, '\t', false, json::error_handler_t::replace);
        file = file_;
    }
    // Written outside the lock so readers on other threads never wait for the disk.
    return Files::writeAtomic(file, text);
}

fs::path Preferences::file() const {
    std::lock_guard lock(mutex_);
    return file_;
}

}  // namespace eng
