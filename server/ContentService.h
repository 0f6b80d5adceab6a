#pragma once
// The content packs of the content list: their bytes, true sizes and SHA-256 checksums, shared by
// the content service (which serves the packs) and the version service (which lists them).
#include <string>

#include <nlohmann/json.hpp>

namespace pps {

// The "album_list" of the content list, with every pack's address on `origin`
// ("http://127.0.0.1:<port>"). Follows the list case and the revision chosen with
// POST /_control/content.
nlohmann::ordered_json contentAlbums(const std::string& origin);

}  // namespace pps
