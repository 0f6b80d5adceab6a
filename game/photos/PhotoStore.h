#pragma once
// The parent's own photos, kept as jigsaw boards in the data folder:
//
//   <data>/photos/p000001/board.png        kBoardWidth x kBoardHeight, the board picture
//                         board.half.png   its half-size twin (the engine picks it by name)
//                         thumb.png        the theme-menu card
//
// A photo appears whole or not at all: its three files are written (0600, flushed) into a hidden
// folder that one rename then turns into its own, and a removal renames it hidden before its
// files go. Names starting with '.' are such leftovers; they are never listed and are cleared on
// the next change. The original picture is never kept. At most kMaxPhotos; ids grow in the order
// of adding, and the list is in that order.
//
// Single writer: the game and `--add-photo` do not write the same folder at the same moment.
// Never throws; failures are a PhotoError (and a log line).
#include <filesystem>
#include <string>
#include <vector>

#include "game/photos/PhotoBoard.h"
#include "game/photos/PhotoDecode.h"

namespace game::photos {

constexpr int kMaxPhotos = 24;
constexpr std::int64_t kMaxFileBytes = 200LL * 1024 * 1024;

struct KeptPhoto {
    std::string id;  // "p000001"
    std::filesystem::path board, thumb;
};

struct AddResult {
    PhotoError error = PhotoError::None;
    std::string id;      // of the new photo
    std::string format;  // of the file read
};

class PhotoStore {
public:
    // <data folder>/photos
    static std::filesystem::path defaultFolder();

    explicit PhotoStore(std::filesystem::path folder = defaultFolder()) : folder_(std::move(folder)) {}
    const std::filesystem::path& folder() const { return folder_; }

    std::vector<KeptPhoto> list() const;
    int count() const { return static_cast<int>(list().size()); }
    bool full() const { return count() >= kMaxPhotos; }

    // Reads, decodes and keeps a picture file with the middle crop.
    AddResult addFile(const std::filesystem::path& file);
    // Keeps a decoded picture with the given crop.
    AddResult add(const RgbImage& image, const Crop& crop);
    // False (logged) when the photo stays: an unknown id or a failure to rename.
    bool remove(const std::string& id);

    // The file's bytes, or the reason it cannot be had (missing, not a regular file, unreadable,
    // over kMaxFileBytes).
    static PhotoError readFile(const std::filesystem::path& file, std::vector<std::uint8_t>& out);
    static bool validId(const std::string& id);

private:
    AddResult keep(RgbaPicture board);
    void clearLeftovers() const;
    std::filesystem::path folder_;
};

}  // namespace game::photos
