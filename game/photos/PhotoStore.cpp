/*
 * Turns pictures into numbered photo folders on disk and takes them away again. A file and an
 * already decoded picture both end in keep(), which encodes three PNGs in memory, writes them to a
 * hidden folder and renames that into place. The folder's own names are the only state: the list,
 * the count and the next id are worked out from them on each call. Order matters throughout, since
 * each flush has to come before the step that relies on it.
 */
#include "game/photos/PhotoStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/data/Files.h"

namespace fs = std::filesystem;

namespace game::photos {

namespace {

// EFBIG: the user's file-size limit, to the parent the same as a full disk.
PhotoError fromErrno(int e) {
    return e == ENOSPC || e == EDQUOT || e == EFBIG ? PhotoError::DiskFull : PhotoError::WriteFailed;
}

// Flushing a folder makes its entries durable, that is, the names created or renamed in it;
// flushing the files alone does not promise that.
bool syncPath(const fs::path& p) {
    int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes a new file readable by its owner only, flushed to disk.
PhotoError writePrivate(const fs::path& p, const std::vector<std::uint8_t>& data) {
    if (data.empty()) return PhotoError::WriteFailed;
    // O_EXCL refuses a name that already exists, so nothing is ever overwritten; keep() empties
    // its hidden folder first for this reason.
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return fromErrno(errno);
    size_t done = 0;
    // write() may take fewer bytes than asked, so each round goes on from `done`; an interrupted
    // call is simply repeated.
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int e = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return fromErrno(e);
        }
        done += static_cast<size_t>(n);
    }
    // The first error wins: errno is saved before close() can change it, and a failing close()
    // counts only when the flush succeeded.
    int e = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    return e ? fromErrno(e) : PhotoError::None;
}

void removeTree(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
    if (ec) eng::Log::warning("Cannot remove " + p.string() + ": " + ec.message());
}

}  // namespace

fs::path PhotoStore::defaultFolder() { return eng::DataFolder::path() / "photos"; }

// Accepts 'p' and exactly six digits: "p000001" passes, "p1" and ".new-p000001" do not. It also
// keeps separators and ".." out of the paths remove() builds.
bool PhotoStore::validId(const std::string& id) {
    if (id.size() != 7 || id[0] != 'p') return false;
    for (size_t i = 1; i < id.size(); ++i)
        if (id[i] < '0' || id[i] > '9') return false;
    return true;
}

std::vector<KeptPhoto> PhotoStore::list() const {
    std::vector<KeptPhoto> out;
    for (const std::string& name : eng::Files::list(folder_)) {
        if (!validId(name)) continue;
        fs::path dir = folder_ / name;
        KeptPhoto k{name, dir / "board.png", dir / "thumb.png"};
        std::error_code ec;
        // A folder missing either picture is neither listed nor counted, though keep() still steps
        // over its id.
        if (fs::is_regular_file(k.board, ec) && fs::is_regular_file(k.thumb, ec)) out.push_back(std::move(k));
        if (out.size() == static_cast<size_t>(kMaxPhotos)) break;
    }
    return out;  // Files::list is sorted, and ids are fixed-width numbers: the order of adding
}

void PhotoStore::clearLeftovers() const {
    for (const std::string& name : eng::Files::list(folder_))
        if (name.rfind(".new-", 0) == 0 || name.rfind(".gone-", 0) == 0) removeTree(folder_ / name);
}

PhotoError PhotoStore::readFile(const fs::path& file, std::vector<std::uint8_t>& out) {
    std::error_code ec;
    fs::file_status st = fs::status(file, ec);
    if (ec || !fs::exists(st)) return PhotoError::Unreadable;
    if (fs::is_directory(st)) return PhotoError::NotPicture;
    // Checked ahead of the read so that an oversized file reports TooLarge; a failed read can only
    // say Unreadable.
    if (fs::is_regular_file(st) && eng::Files::length(file) > kMaxFileBytes) return PhotoError::TooLarge;
    // Only regular files are read (a FIFO or a device is refused without blocking).
    std::optional<std::vector<std::uint8_t>> bytes = eng::Files::readBytes(file, kMaxFileBytes);
    if (!bytes) return PhotoError::Unreadable;
    out = std::move(*bytes);
    return PhotoError::None;
}

AddResult PhotoStore::addFile(const fs::path& file) {
    AddResult r;
    if (full()) return r.error = PhotoError::Full, r;
    std::vector<std::uint8_t> bytes;
    if ((r.error = readFile(file, bytes)) != PhotoError::None) return r;
    DecodeResult d = decodePhoto(bytes, kBoardWidth, kBoardHeight, true);
    // Swapping with an empty vector frees the memory, which clear() need not do.
    std::vector<std::uint8_t>().swap(bytes);
    // Set before the error check, so a failed decode still reports its format.
    r.format = d.format;
    if ((r.error = d.error) != PhotoError::None) return r;
    // The decoded picture goes as soon as the board is cut from it: the two are the import's peak.
    RgbaPicture board = renderCrop(d.image, Crop{}, kBoardWidth, kBoardHeight);
    d.image = {};
    AddResult kept = keep(std::move(board));
    kept.format = r.format;
    return kept;
}

AddResult PhotoStore::add(const RgbImage& image, const Crop& crop) {
    if (image.uprightWidth() <= 0 || image.uprightHeight() <= 0) return AddResult{PhotoError::Corrupt, "", ""};
    if (full()) return AddResult{PhotoError::Full, "", ""};
    return keep(renderCrop(image, crop, kBoardWidth, kBoardHeight));
}

AddResult PhotoStore::keep(RgbaPicture b) {
    AddResult r;
    if (full()) return r.error = PhotoError::Full, r;

    // The three pictures, encoded before anything touches the disk.
    std::vector<std::uint8_t> board, half, thumb;
    {
        board = encodePng(b);
        {
            // The inner scope frees the half-size picture before the thumbnail is made.
            RgbaPicture h = halve(b);
            half = encodePng(h);
        }
        RgbaPicture t = makeThumb(b);
        thumb = encodePng(t);
    }
    if (board.empty() || half.empty() || thumb.empty()) return r.error = PhotoError::WriteFailed, r;

    if (!eng::Files::createFolders(folder_)) return r.error = fromErrno(errno), r;
    ::chmod(folder_.c_str(), 0700);
    clearLeftovers();
    // One above the highest id present, so gaps stay: p000001 and p000004 give p000005.
    int next = 1;
    for (const std::string& name : eng::Files::list(folder_))
        if (validId(name)) next = std::max(next, std::atoi(name.c_str() + 1) + 1);
    char id[16];
    std::snprintf(id, sizeof id, "p%06d", next % 1000000);
    r.id = id;
    fs::path tmp = folder_ / (".new-" + r.id);
    removeTree(tmp);
    if (::mkdir(tmp.c_str(), 0700) != 0) return r.error = fromErrno(errno), r.id.clear(), r;
    PhotoError e = writePrivate(tmp / "board.png", board);
    if (e == PhotoError::None) e = writePrivate(tmp / "board.half.png", half);
    if (e == PhotoError::None) e = writePrivate(tmp / "thumb.png", thumb);
    // The file names must be on disk before the rename, or a power cut could leave the final
    // folder without them.
    if (e == PhotoError::None && !syncPath(tmp)) e = fromErrno(errno);
    if (e == PhotoError::None && ::rename(tmp.c_str(), (folder_ / r.id).c_str()) != 0) e = fromErrno(errno);
    if (e != PhotoError::None) {
        eng::Log::warning("Cannot keep a photo in " + folder_.string() + ": " + errorName(e));
        removeTree(tmp);
        r.id.clear();
        return r.error = e, r;
    }
    // The result is ignored because the photo is already in place.
    syncPath(folder_);
    return r;
}

bool PhotoStore::remove(const std::string& id) {
    if (!validId(id)) return false;
    fs::path dir = folder_ / id;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    fs::path gone = folder_ / (".gone-" + id);
    // rename() does not replace a folder that has files in it, so an old leftover of this name has
    // to go first.
    removeTree(gone);
    if (::rename(dir.c_str(), gone.c_str()) != 0) {
        eng::Log::warning("Cannot remove photo " + id + ": " + std::strerror(errno));
        return false;
    }
    // Flushed before the files go, so a crash cannot bring the id back with only some of its
    // pictures.
    syncPath(folder_);
    removeTree(gone);
    return true;
}

}  // namespace game::photos
