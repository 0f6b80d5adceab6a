#pragma once
// Built-in resources by path without extension ("Images/main/title", "Sounds/puzzle"), looked up
// in the resource roots in order (the hand-written assets/ tree, then the generated tree).
// The kind is chosen by the caller: Resources::load<Texture>(path). A kind T derives from Resource
// and provides
//     static const std::vector<std::string>& extensions();           // tried in this order
//     static std::shared_ptr<T> loadFromFile(const std::filesystem::path& file);
// Loaded resources are cached by kind and path; releaseUnused() drops the ones nothing else holds.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Fields.h"

namespace eng {

class Resource {
public:
    virtual ~Resource() = default;
    const std::string& resourcePath() const { return path_; }
    void setResourcePath(std::string p) { path_ = std::move(p); }

private:
    std::string path_;
};

class Resources {
public:
    static void setRoots(std::vector<std::filesystem::path> roots);
    static const std::vector<std::filesystem::path>& roots();
    // Re-reads the file index of the roots (after files were added at run time).
    static void rescan();
    // Starts reading the file index of the roots on another thread, for the first lookup to take
    // (start-up: it runs while the window opens). Nothing when the index is read already.
    static void indexAhead();

    template <class T>
    static std::shared_ptr<T> load(const std::string& path) {
        auto key = std::make_pair(std::type_index(typeid(T)), path);
        auto& c = cache();
        if (auto it = c.find(key); it != c.end()) return std::static_pointer_cast<T>(it->second);
        auto file = findFile(path, T::extensions());
        if (!file) return nullptr;
        std::shared_ptr<T> r = T::loadFromFile(*file);
        if (!r) return nullptr;
        r->setResourcePath(path);
        c[key] = r;
        return r;
    }

    // True when anything of any kind (any file with this path and some extension, or a folder)
    // exists under the path.
    static bool exists(const std::string& path);
    static std::optional<std::filesystem::path> findFile(const std::string& path,
                                                         const std::vector<std::string>& extensions);
    // Logs that `path` (of a kind with these extensions) gives no resource.
    static void logMissing(const std::string& path, const std::vector<std::string>& extensions);
    static void releaseUnused();
    static size_t cachedCount();
    static void clearCache();
    // Reads a JSON resource file; null (logged with `what`) when it is unreadable or not JSON.
    // A JSON file of the tree (scene, template, table); null, logged with the file, when it is
    // missing, not a regular file, larger than kMaxJsonBytes or not JSON.
    static constexpr std::int64_t kMaxJsonBytes = 32LL * 1024 * 1024;
    static Json readJsonFile(const std::filesystem::path& file, const char* what);

private:
    using Key = std::pair<std::type_index, std::string>;
    static std::map<Key, std::shared_ptr<Resource>>& cache();
};

// Plain text or JSON data ("Data/terms" → Data/terms.json or .txt).
class TextAsset : public Resource {
public:
    static const std::vector<std::string>& extensions();
    static std::shared_ptr<TextAsset> loadFromFile(const std::filesystem::path& file);
    const std::string& text() const { return text_; }
    // Parsed JSON, or null (logged) when the text is not JSON.
    Json json() const;

    std::string text_;
};

// A resource named by content (a picture or sound field): a path that gives nothing is logged, so a
// misspelt or missing file shows up instead of loading as nothing without a word.
template <class T>
std::shared_ptr<T> ResourceFieldLoader::load(const std::string& path) {
    std::shared_ptr<T> r = Resources::load<T>(path);
    if (!r && !path.empty()) Resources::logMissing(path, T::extensions());
    return r;
}

}  // namespace eng
