/*
 * Checks the texts a content record supplies, verifies a downloaded body and puts it in place
 * together with the marker that names its checksum. The centre is verifyAndCommit: it takes a body
 * from memory or from a partial file already in the folder, checks it, removes the content's old
 * markers, and renames first the content and then the new marker. Failures come back as text, with
 * "" for success. Wording matters there, because the downloader takes a text that begins with
 * "cannot" for a storage fault and any other for a damaged file.
 */
#include "game/download/DownloadFiles.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "engine/data/Files.h"

namespace Kestrova::Util::dlc {

namespace fs = std::filesystem;

namespace {

// Plain ASCII ranges, so the answer does not depend on the locale and the bytes of an accented
// letter fail.
bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isHex(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9'); }

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string errnoText(const std::string& what, const std::string& name, int err) {
    return what + " " + name + ": " + std::strerror(err);
}

// The folder, opened without following a link in its last component.
int openFolder(const fs::path& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// One write may take just part of the bytes, so the rest is offered again from where it stopped. A
// call broken off by a signal is repeated; any other error returns with errno still set for the
// caller. With size 0 nothing is touched, so `data` may be null, as it is for the marker.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the bytes to a fresh, flushed temporary file of the folder; its name lands in `temp`.
std::string writeTemporary(int dir, const std::string& name, const std::uint8_t* data, std::size_t size,
                           std::string& temp) {
    // The process id and the counter keep names apart between processes and calls, and O_EXCL
    // makes the open fail if the name is taken all the same. In process 345 the first call for
    // "12_EN.mp4" gives ".12_EN.mp4.345-0.part", which removeTemporaries recognises.
    static std::atomic<unsigned> counter{0};
    temp = "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".part";
    int fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errnoText("cannot create", temp, errno);
    // Flushed before the caller renames it, so the final name does not come to stand for bytes
    // that a power cut could still lose.
    bool ok = writeAll(fd, data, size) && ::fsync(fd) == 0;
    // Saved now, because close and unlinkat may overwrite errno. A close can also report a late
    // write error, which counts as a failure when all went well until then.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlinkat(dir, temp.c_str(), 0);
        return errnoText("cannot write", temp, err);
    }
    return "";
}

// Renames the temporary over `name` (a link in its place is replaced, not followed).
std::string moveInto(int dir, const std::string& temp, const std::string& name) {
    // Both names lie in the same folder, so the rename is one step: a reader finds either the
    // earlier file or the whole new one.
    if (::renameat(dir, temp.c_str(), dir, name.c_str()) == 0) return "";
    int err = errno;
    ::unlinkat(dir, temp.c_str(), 0);
    return errnoText("cannot write", name, err);
}

}  // namespace

bool validLanguage(const std::string& lang) {
    if (lang.size() < 2 || lang.size() > 3) return false;
    for (char c : lang)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

// Letting in letters and digits alone also keeps "_" out, the character that closes the checksum
// inside a marker's name.
bool validChecksum(const std::string& checksum) {
    if (checksum.empty() || checksum.size() > 128) return false;
    for (char c : checksum)
        if (!isAlnum(c)) return false;
    return true;
}

std::string extensionOf(const std::string& url) {
    std::string path = url;
    if (auto scheme = path.find("://"); scheme != std::string::npos) {
        // The authority ends at the first "/", "?" or "#"; only a "/" starts a path.
        auto end = path.find_first_of("/?#", scheme + 3);
        path = end == std::string::npos || path[end] != '/' ? "" : path.substr(end);
    }
    // "/a.b/12.webm?v=2.0" loses its query, its last segment is "12.webm" and the answer is
    // ".webm". Dots in the query or in a folder's name have no say.
    path = path.substr(0, path.find_first_of("?#"));
    std::string last = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    auto dot = last.find_last_of('.');
    if (dot == std::string::npos) return ".mp4";
    std::string ext = last.substr(dot + 1);
    // A segment that ends in a dot leaves an empty extension and takes the default too.
    if (ext.empty() || ext.size() > 5) return ".mp4";
    for (char c : ext)
        if (!isAlnum(c)) return ".mp4";
    return "." + ext;
}

bool isSha256(const std::string& checksum) {
    if (checksum.size() != 64) return false;
    for (char c : checksum)
        if (!isHex(c)) return false;
    return true;
}

namespace {

std::string hexOf(const unsigned char* digest, unsigned int len) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        // The high half of the byte comes first: 0xAF gives 10, "a", and then 15, "f".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// The SHA-256 of an open file, read from its start in pieces ("" when it cannot be read).
std::string sha256OfFile(int fd) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return "";
    bool ok = EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 && ::lseek(fd, 0, SEEK_SET) == 0;
    // A fixed buffer of 64 KB keeps the memory use the same however large the file is.
    std::vector<std::uint8_t> buffer(1 << 16);
    while (ok) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Zero is the end of the file and leaves the result good; a negative count is a read
            // error and ends in "".
            ok = n == 0;
            break;
        }
        ok = EVP_DigestUpdate(ctx, buffer.data(), static_cast<std::size_t>(n)) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    ok = ok && EVP_DigestFinal_ex(ctx, digest, &len) == 1;
    EVP_MD_CTX_free(ctx);
    return ok ? hexOf(digest, len) : "";
}

// Checks the streamed body file (size, checksum) and flushes it; "" when it may be committed.
std::string checkBodyFile(int dir, const Commit& c) {
    int fd = ::openat(dir, c.bodyFileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return "empty body";
    struct stat st {};
    std::string result;
    // The cheap checks come before the one that reads the whole file. An expected size of 0 skips
    // the size check, and a checksum that is not 64 hex digits skips the hash. The record's
    // checksum is lowered first because hexOf writes small letters. A file that cannot be read
    // hashes to "", which equals no checksum, so it is refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        result = "empty body";
    else if (c.expectedSize > 0 && static_cast<std::uint64_t>(st.st_size) != c.expectedSize)
        result =
            "wrong size: " + std::to_string(st.st_size) + " bytes, the list says " + std::to_string(c.expectedSize);
    else if (isSha256(c.checksum) && sha256OfFile(fd) != lower(c.checksum))
        result = "wrong checksum: the SHA-256 of the body is not " + c.checksum;
    else if (::fsync(fd) != 0)
        result = errnoText("cannot write", c.bodyFileName, errno);
    ::close(fd);
    return result;
}

}  // namespace

std::string partialName(const std::string& contentName) { return "." + contentName + ".download.part"; }

std::string sha256Hex(const std::uint8_t* data, std::size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data, size, digest, &len, EVP_sha256(), nullptr) != 1) return "";
    return hexOf(digest, len);
}

bool prepareFolder(const fs::path& folder, std::string& why) {
    struct stat st {};
    // lstat describes the entry itself and not what a link points to, which is what lets the last
    // check refuse a link.
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            why = errnoText("cannot look at", folder.string(), errno);
            return false;
        }
        if (!eng::Files::createFolders(folder.parent_path())) {
            why = "cannot create " + folder.parent_path().string();
            return false;
        }
        // Another thread or process may create the folder between the look and this call, so
        // EEXIST is no failure; the second lstat then judges what stands there.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            why = errnoText("cannot create", folder.string(), errno);
            return false;
        }
        if (::lstat(folder.c_str(), &st) != 0) {
            why = errnoText("cannot look at", folder.string(), errno);
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        why = folder.string() + " is not a folder (a link or a file stands in its place)";
        return false;
    }
    return true;
}

void removeTemporaries(const fs::path& folder) {
    for (const std::string& name : eng::Files::list(folder)) {
        // Six characters are the "." and ".part" alone, so a name needs at least one more between
        // them.
        if (name.size() > 6 && name[0] == '.' && name.compare(name.size() - 5, 5, ".part") == 0)
            eng::Files::remove(folder / name);
    }
}

bool isNonEmptyFile(const fs::path& folder, const std::string& name) {
    struct stat st {};
    if (::lstat((folder / name).c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) && st.st_size > 0;
}

std::string verifyAndCommit(const Commit& c) {
    const bool streamed = !c.bodyFileName.empty();
    // A body in memory is checked before the folder is opened, so a bad one touches no file. A
    // streamed one is checked by checkBodyFile once the folder is open.
    if (!streamed) {
        if (c.body.empty()) return "empty body";
        if (c.expectedSize > 0 && c.body.size() != c.expectedSize)
            return "wrong size: " + std::to_string(c.body.size()) + " bytes, the list says " +
                   std::to_string(c.expectedSize);
        if (isSha256(c.checksum) && sha256Hex(c.body.data(), c.body.size()) != lower(c.checksum))
            return "wrong checksum: the SHA-256 of the body is not " + c.checksum;
    }

    // The opens, renames and removals below go through this descriptor, so they stay in the same
    // folder even if its path is changed meanwhile.
    int dir = openFolder(c.folder);
    if (dir < 0) return errnoText("cannot open", c.folder.string(), errno);
    std::string contentTemp, markerTemp;
    std::string result;
    if (streamed) {
        contentTemp = c.bodyFileName;
        result = checkBodyFile(dir, c);
    } else {
        result = writeTemporary(dir, c.contentName, c.body.data(), c.body.size(), contentTemp);
    }
    // The marker is an empty file whose name says everything. It is written out before any old
    // marker goes, so a full disk shows up while the earlier content is still intact.
    if (result.empty()) result = writeTemporary(dir, c.markerName, nullptr, 0, markerTemp);
    if (!result.empty()) {
        if (!contentTemp.empty()) ::unlinkat(dir, contentTemp.c_str(), 0);
        ::close(dir);
        return result;
    }
    // The content's earlier markers go before its bytes change; the new one comes after.
    for (const std::string& name : eng::Files::list(c.folder)) {
        // With the prefix "12_EN_" this removes "12_EN_ab12_.bin" and leaves "12_EN.mp4" and the
        // new marker's temporary, which starts with a dot. A marker that has gone already is fine.
        // One that cannot be removed stops the commit, since it would otherwise stand beside new
        // bytes.
        if (name.rfind(c.markerPrefix, 0) == 0 && name.size() > 5 && name.compare(name.size() - 5, 5, "_.bin") == 0 &&
            ::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) {
            result = errnoText("cannot remove", name, errno);
            break;
        }
    }
    // Content first, marker second: a stop between the two leaves content without a marker, which
    // is downloaded again, while the other order could leave a marker beside old bytes.
    if (result.empty()) result = moveInto(dir, contentTemp, c.contentName);
    if (result.empty()) result = moveInto(dir, markerTemp, c.markerName);
    ::unlinkat(dir, contentTemp.c_str(), 0);  // left only after a failure
    ::unlinkat(dir, markerTemp.c_str(), 0);
    ::fsync(dir);
    ::close(dir);
    return result;
}

}  // namespace Kestrova::Util::dlc
