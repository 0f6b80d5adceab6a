#pragma once
// Where the game's built-in resources (scenes, templates, pictures, sounds) are found.
//
// An installed game keeps them in the share folder of its prefix, beside its binary:
//     <prefix>/bin/puzzle-parade
//     <prefix>/share/puzzle-parade/assets      hand-written scenes, templates and texts
//     <prefix>/share/puzzle-parade/generated   rendered pictures and synthesized sounds
// A binary run from its build tree uses the folders it was built from. An explicit list (an
// option or an environment variable) comes before both, for development.
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

struct AssetRootSearch {
    std::vector<std::filesystem::path> roots;  // empty when nothing usable was found
    std::string error;                         // why not, naming every place looked at
};

class AssetRoots {
public:
    // `explicitList`: resource roots separated by ':' in lookup order (empty: none given). Every
    // listed folder must exist. Otherwise the installed layout relative to `executable`, then the
    // build-tree folders `buildTree` (each must exist). Never throws.
    static AssetRootSearch find(const std::string& explicitList, const std::filesystem::path& executable,
                                const std::vector<std::filesystem::path>& buildTree);
    // The running program's own path (from /proc/self/exe), empty when unknown.
    static std::filesystem::path currentExecutable();
};

}  // namespace eng
