#pragma once
// The boards the jigsaw plays, in the order of its theme menu: the built-in pictures
// 0 .. kBuiltIn - 1, then the parent's own photos (PhotoStore) in the order they were added.
// One board index names either; the jigsaw loads every board through Load(), so a photo board
// plays exactly as a built-in one (same size, density and half-size twin).
//
// Main thread (the list is the data folder's, read on each call: a photo removed on the parents'
// page is gone from the next menu).
#include <memory>
#include <optional>
#include <string>

#include "game/photos/PhotoStore.h"

namespace eng {
class Texture;
}

namespace game::photos {

class JigsawBoards {
public:
    static constexpr int kBuiltIn = 14;

    static int Count();
    static bool IsOwnPhoto(int idx) { return idx >= kBuiltIn; }
    // The kept photo of a board index; nullopt for built-in boards and indices past the list.
    static std::optional<KeptPhoto> Photo(int idx);
    // The board picture; null (logged) when it cannot be had.
    static std::shared_ptr<eng::Texture> Load(int idx);
    // The board after `idx` in menu order, from the last back to the first.
    static int Next(int idx);
    // What analytics and event logs call the board's theme: the built-in name, or "own_photo",
    // which says nothing of the photo.
    static std::string ThemeName(int idx, const std::string& builtInName);
};

}  // namespace game::photos
