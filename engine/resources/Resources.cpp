#include "engine/resources/Resources.h"

#include <future>
#include <set>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/data/Files.h"

namespace eng {

namespace fs = std::filesystem;

namespace {
std::vector<fs::path>& rootList() {
    static std::vector<fs::path> r;
    return r;
}
struct Index {
    // "Images/main/title" -> files found under that stem, in root order.
    std::map<std::string, std::vector<fs::path>> files;
    std::set<std::string> folders;
};
Index& index() {
    static Index i;
    return i;
}
bool indexed = false;
// An index being read on another thread (indexAhead), for the next lookup to take.
std::future<Index>& ahead() {
    static std::future<Index> f;
    return f;
}

// Touches nothing but its arguments: runs on the main thread or ahead on another.
Index scan(const std::vector<fs::path>& roots) {
    Index out;
    for (auto& root : roots) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Lexically: the iterator's paths all start with `root` (fs::relative would resolve
            // every path component's links, a system call each, for thousands of files).
            fs::path rel = it->path().lexically_relative(root);
            if (rel.empty()) continue;
            if (it->is_directory(ec)) {
                out.folders.insert(rel.generic_string());
                continue;
            }
            // The stem drops only the last extension ("a.scene.json" -> "a.scene"); stems with dots
            // are rare in our tree and still addressable.
            fs::path stem = rel.parent_path() / rel.stem();
            out.files[stem.generic_string()].push_back(it->path());
        }
    }
    return out;
}

// An index read ahead for roots that have changed since is waited for and dropped.
void dropAhead() {
    if (ahead().valid()) ahead().get();
}

void buildIndex() {
    index() = ahead().valid() ? ahead().get() : scan(rootList());
    indexed = true;
}
}  // namespace

void Resources::indexAhead() {
    if (indexed || ahead().valid()) return;
    ahead() = std::async(std::launch::async, scan, rootList());
}

void Resources::setRoots(std::vector<fs::path> roots) {
    dropAhead();
    rootList() = std::move(roots);
    indexed = false;
    clearCache();
}

const std::vector<fs::path>& Resources::roots() { return rootList(); }

void Resources::rescan() {
    dropAhead();
    indexed = false;
}

std::optional<fs::path> Resources::findFile(const std::string& path, const std::vector<std::string>& extensions) {
    if (!indexed) buildIndex();
    auto it = index().files.find(path);
    if (it == index().files.end()) return std::nullopt;
    for (auto& ext : extensions)
        for (auto& f : it->second)
            if (f.extension() == ext) return f;
    return std::nullopt;
}

bool Resources::exists(const std::string& path) {
    if (!indexed) buildIndex();
    return index().files.count(path) > 0 || index().folders.count(path) > 0;
}

std::map<Resources::Key, std::shared_ptr<Resource>>& Resources::cache() {
    static std::map<Key, std::shared_ptr<Resource>> c;
    return c;
}

void Resources::logMissing(const std::string& path, const std::vector<std::string>& extensions) {
    std::string tried;
    for (auto& e : extensions) tried += (tried.empty() ? "" : ", ") + e;
    Log::warning("Missing resource: " + path + " (no " + tried + " file in the resource folders)");
}

void Resources::releaseUnused() {
    auto& c = cache();
    for (auto it = c.begin(); it != c.end();) {
        // A count of 1 is the cache's own reference. A resource held by another cached one that is
        // erased later in this pass stays until the next call.
        if (it->second.use_count() == 1)
            it = c.erase(it);
        else
            ++it;
    }
}

size_t Resources::cachedCount() { return cache().size(); }

void Resources::clearCache() { cache().clear(); }

Json Resources::readJsonFile(const fs::path& file, const char* what) {
    // Regular files only, and capped: a FIFO or a giant file in the tree must not hang or
    // exhaust the game.
    std::optional<std::string> text = Files::readText(file, kMaxJsonBytes);
    if (!text) {
        Log::warning(std::string("Cannot read ") + what + " " + file.string());
        return nullptr;
    }
    // With exceptions off, bad text gives a discarded value instead of throwing.
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        Log::error(std::string(what) + " is not valid JSON: " + file.string());
        return nullptr;
    }
    return j;
}

const std::vector<std::string>& TextAsset::extensions() {
    static const std::vector<std::string> e{".json", ".txt", ".bytes", ".csv"};
    return e;
}

std::shared_ptr<TextAsset> TextAsset::loadFromFile(const fs::path& file) {
    std::optional<std::string> text = Files::readText(file, Resources::kMaxJsonBytes);
    if (!text) {
        Log::warning("Cannot read " + file.string());
        return nullptr;
    }
    auto t = std::make_shared<TextAsset>();
    t->text_ = std::move(*text);
    return t;
}

// Parses the text anew on each call, so keep the result when reading it repeatedly.
Json TextAsset::json() const {
    Json j = Json::parse(text_, nullptr, false);
    if (j.is_discarded()) {
        Log::warning("Not JSON: " + resourcePath());
        return nullptr;
    }
    return j;
}

}  // namespace eng
