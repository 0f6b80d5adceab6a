#pragma once
// The file side of content downloads: which names a content record may give its files, the
// checksum check, and the commit of a downloaded body into the download folder.
//
// A record's file names are built from its content id, its language, its checksum and the
// extension of its address; a server writes those texts, so each is checked before it becomes
// part of a name: a language is two or three capital letters, a checksum letters and digits only,
// and an extension comes from the last segment of the address's path (never its query) and is one
// to five letters or digits, else ".mp4". With those rules no name can hold a "/" or "..".
//
// Every function here may run on a worker thread; they share no state. None throws.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Kestrova::Util::dlc {

bool validLanguage(const std::string& lang);
bool validChecksum(const std::string& checksum);
// "." + extension of the address's path, or ".mp4".
std::string extensionOf(const std::string& url);
// True for 64 hexadecimal digits: such a checksum is verified as the body's SHA-256.
bool isSha256(const std::string& checksum);
// Lower-case hex SHA-256 of the bytes.
std::string sha256Hex(const std::uint8_t* data, std::size_t size);
// The name of the partial file a download of `contentName` streams into (a temporary, as
// removeTemporaries knows them).
std::string partialName(const std::string& contentName);

// Creates the download folder when missing. False (with the reason) when it cannot be made or is
// not a real folder: a symbolic link in its place is refused, never followed.
bool prepareFolder(const std::filesystem::path& folder, std::string& why);
// Temporary files a killed download left behind (they start with "." and end in ".part").
void removeTemporaries(const std::filesystem::path& folder);
// Whether `name` in the folder is a regular, non-empty file (a link does not count).
bool isNonEmptyFile(const std::filesystem::path& folder, const std::string& name);

struct Commit {
    std::filesystem::path folder;
    std::string contentName;   // "12_EN.mp4"
    std::string markerName;    // "12_EN_ab12_.bin"
    std::string markerPrefix;  // "12_EN_": every other marker of the content is removed
    std::vector<std::uint8_t> body;
    // Or the name of a file of the folder that holds the body already (a download streamed there);
    // it becomes the content file, or is removed when a check fails.
    std::string bodyFileName;
    std::uint64_t expectedSize = 0;  // 0: not known
    std::string checksum;
};

// Checks the body (not empty; exactly the expected size when known; the SHA-256 when the checksum
// is one) and then replaces the content file and its marker: the body goes to a temporary file
// that is flushed and renamed over the content file, the content's other markers are removed
// before that rename and the new marker is created after it, so at every moment a marker stands
// only beside the bytes it names. Returns "" on success, else the reason. A failed check, or a
// failure while the temporary file is written, leaves an earlier file and its marker as they
// were; should the rename itself fail, the earlier file stays without a marker (so it counts as
// missing, never as current).
std::string verifyAndCommit(const Commit& c);

}  // namespace Kestrova::Util::dlc
