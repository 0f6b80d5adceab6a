#pragma once
// One patch file kept on the device: fetched from an address and stored in "my_app_data", or read
// back from there when the network is down. Used for the version file and the content list.
//
// A fetch counts only when it completes without a transport or HTTP error and its body is a JSON
// object no longer than kMaxFileBytes: anything else (a captive portal's page, a truncated answer)
// is a failed fetch that sends "patcher_error" and leaves the stored copy alone. Stored copies are
// written atomically. A stored copy that does not parse is set aside ("<name>.corrupt", logged)
// and reads as "". Each object serves one fetch or one read. Main thread only.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Routine.h"

namespace Kestrova::Util::Patcher {

class KVPatcherLocalFileManager {
public:
    static constexpr const char* versionFileName = "version_data.json";
    static constexpr const char* cdnListFileName = "list_data.json";
    static constexpr std::int64_t kMaxFileBytes = 4LL * 1024 * 1024;
    // The web layer's limits for one fetch (tests shorten them).
    static inline double connectSeconds = 5;
    static inline double totalSeconds = 15;

    // The app's data folder: the persistent data folder joined with "my_app_data".
    static std::filesystem::path localFolderPath();

    KVPatcherLocalFileManager(std::string url, std::filesystem::path localFile);

    // Fetches requestURL; on success stores the text in the local file. localFileText is the
    // text on success, "" after a failure.
    eng::Routine RunLocalFileUpdate();
    // Reads the stored copy into localFileText at once ("" when missing or unusable).
    void ReadLocalFile();
    const std::string& GetLocalFileText() const { return localFileText; }

    std::string localFileText;
    std::string requestURL;
    std::filesystem::path localFileInfo;

    // True when the text is a JSON object (what both patch files are).
    static bool isJsonObject(const std::string& text);

private:
    eng::Routine DownloadFileFromWeb();
    bool downloaded_ = false;
};

}  // namespace Kestrova::Util::Patcher
