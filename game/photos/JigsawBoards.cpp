/*
 * Maps one running board index onto two sources: indices below kBuiltIn name a picture in the
 * resources, the rest a position in the stored photo list. The list is read anew on each call, so
 * an index can lose its photo between two calls.
 */
#include "game/photos/JigsawBoards.h"

#include "engine/render/Texture.h"
#include "game/base/NextIndex.h"
#include "game/services/KVResourceLoader.h"

namespace game::photos {

int JigsawBoards::Count() { return kBuiltIn + PhotoStore().count(); }

std::optional<KeptPhoto> JigsawBoards::Photo(int idx) {
    if (!IsOwnPhoto(idx)) return std::nullopt;
    std::vector<KeptPhoto> kept = PhotoStore().list();
    size_t k = static_cast<size_t>(idx - kBuiltIn);
    // With two photos kept, index 14 is the first, 15 the second, and 16 gives nullopt.
    if (k >= kept.size()) return std::nullopt;
    return kept[k];
}

std::shared_ptr<eng::Texture> JigsawBoards::Load(int idx) {
    if (!IsOwnPhoto(idx))
        return Kestrova::Util::KVResourceLoader::Load<eng::Texture>("Images/board/" + std::to_string(idx) +
                                                                    "/puzzle_bg");
    std::optional<KeptPhoto> p = Photo(idx);
    return p ? eng::Texture::loadFromFile(p->board) : nullptr;
}

int JigsawBoards::Next(int idx) { return kit::NextIndex(idx, Count()); }

std::string JigsawBoards::ThemeName(int idx, const std::string& builtInName) {
    return IsOwnPhoto(idx) ? "own_photo" : builtInName;
}

}  // namespace game::photos
