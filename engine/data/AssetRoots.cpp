/*
 * Chooses the resource folders by trying the explicit list, the installed layout and the build
 * tree in that order. A non-empty explicit list is final: if it fails, the search ends with its
 * error instead of falling back.
 */
#include "engine/data/AssetRoots.h"

#include <system_error>

namespace eng {

namespace fs = std::filesystem;

namespace {
// The error_code overload reports a missing or unreadable path as false instead of throwing.
bool isFolder(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}
}  // namespace

AssetRootSearch AssetRoots::find(const std::string& explicitList, const fs::path& executable,
                                 const std::vector<fs::path>& buildTree) {
    AssetRootSearch out;
    if (!explicitList.empty()) {
        size_t start = 0;
        // With "a:" the second pass starts at 2, equal to the length, finds an empty item and
        // skips it; start then becomes 3 and ends the loop.
        while (start <= explicitList.size()) {
            size_t end = explicitList.find(':', start);
            if (end == std::string::npos) end = explicitList.size();
            std::string item = explicitList.substr(start, end - start);
            if (!item.empty()) {
                if (!isFolder(item)) {
                    // One bad folder voids the whole list, so roots and error are never both set.
                    out.roots.clear();
                    out.error = "the resource folder " + item + " does not exist";
                    return out;
                }
                out.roots.emplace_back(item);
            }
            start = end + 1;
        }
        if (out.roots.empty()) out.error = "the list of resource folders is empty";
        return out;
    }
    std::string looked;
    if (!executable.empty()) {
        // Two parents up is the prefix: /usr/bin/game gives /usr/share/puzzle-parade.
        fs::path share = executable.parent_path().parent_path() / "share" / "puzzle-parade";
        if (isFolder(share / "assets") && isFolder(share / "generated")) {
            out.roots = {share / "assets", share / "generated"};
            return out;
        }
        looked += " " + share.string();
    }
    bool all = !buildTree.empty();
    for (const auto& p : buildTree) {
        all = all && isFolder(p);
        looked += " " + p.string();
    }
    if (all) {
        out.roots = buildTree;
        return out;
    }
    out.error = "the game's scenes and pictures were not found; looked in:" + looked;
    return out;
}

fs::path AssetRoots::currentExecutable() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

}  // namespace eng
