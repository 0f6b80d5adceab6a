#pragma once
// Parses the version file into KVPatchDataContainer, shows the notice or forced-update dialog
// when the file names a newer app version, and fetches (or, offline, reads) the content list it
// points to. Bad data ends the parse where it stands, logged; it never stops the game.
//
// Versions compare by their leading integer: "3.1.0" and "3.1" are 3, "10,2" is 10; a server
// version without a leading integer means no update.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Routine.h"
#include "game/patcher/KVPatchDataContainer.h"

namespace Kestrova::Util::Patcher {

class KVPatcherDataParsor {
public:
    eng::Routine ParsingPathcerDataFromText(std::string versionText);

    // Reads the version file into joAppVersionFile and KVPatchDataContainer, member by member;
    // false (logged) at the first member that is missing or of another type.
    bool ParseVersionFile(const std::string& versionText);
    // The records of a content list; nullopt (logged) when it is not a list or an entry is
    // incomplete. An empty list is an empty vector.
    static std::optional<std::vector<KVDLCInfo>> ParseContentList(const std::string& cdnListText);

    nlohmann::json joAppVersionFile;

    // The leading decimal integer of a version text; nullopt when it has none.
    static std::optional<long> majorVersion(const std::string& version);
    // What the forced update opens: the store link of this build.
    static std::string storeLink();
    // The forced update's action: "patcher_update" {"button": "ok"}, the store link, quit.
    static void ActionForceUpdate();

private:
    eng::Routine ParsingAppInfo();
    eng::Routine ParsingCDNList();
    eng::Routine CreateCdnDataList(std::string cdnListText);
};

}  // namespace Kestrova::Util::Patcher
