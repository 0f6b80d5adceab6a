#pragma once
// Downloads the content files of the content list (KVPatchDataContainer::lstDLCInfo) into the
// folder "dlc" of the app data folder, one file at a time, and leaves beside each file an empty
// marker whose name records the checksum of the version it holds:
//
//   content file   <id>_<LANG><ext>               12_EN.mp4
//   marker         <id>_<LANG>_<checksum>_.bin    12_EN_ab12_.bin
//
// A process-wide manager, created on first use of Instance(). Main thread only; the network runs
// on the engine's network thread and the checks and writes on the engine's worker pool
// (eng::wait::work), so no frame waits for either. The contract in full is docs/downloads.md.
//
// Requests queue: every RunDownloadContents call is served after the ones before it, never beside
// them. For each record a download needs the network and more than twice its size in free storage
// (else GetDownloadFaildReason() names the missing one), and a record already current (its marker
// names the listed checksum and its file is not empty) is skipped. A body counts only when it is
// complete, exactly the listed size and, for a checksum of 64 hex digits, of that SHA-256; it is
// then written under a temporary name and renamed. Records whose language, checksum or address
// would make an unsafe file name are refused. Every step is traced (kind "download").
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "game/patcher/KVPatchDataContainer.h"
#include "game/touch/SingletonComponent.h"
#include "platform/SystemLanguage.h"

namespace Kestrova::Util {

class KVContentsDownloader : public SingletonComponent<KVContentsDownloader> {
    ENG_COMPONENT(KVContentsDownloader)
public:
    using KVDLCInfo = Patcher::KVDLCInfo;
    static constexpr const char* kFullTypeName = "Kestrova.Util.KVContentsDownloader";
    static constexpr const char* downloadFolderName = "dlc";
    // No body beyond this is taken, whatever the list says (it is held in memory until written).
    static constexpr std::uint64_t kMaxDownloadBytes = 512ULL * 1024 * 1024;
    // The web layer's limits for one file (tests shorten them).
    static inline double connectSeconds = 10;
    static inline double totalSeconds = 900;

    std::vector<std::string> lstExistsFileNames;
    std::optional<std::vector<KVDLCInfo>> lstContents;
    eng::RoutineHandle corTotallyDownload;
    std::string strDownloadFaildReason;
    static inline std::string _downloadPath;
    static const std::string& downloadPath() { return _downloadPath; }
    std::string downloadLang;
    std::string downloadFileFormat = ".mp4";
    std::string downloadCheckSumFileFormat = ".bin";
    // Progress (0 to 1) of the file being downloaded, every frame while it runs, and 1 once it
    // has been written. Main thread.
    std::function<void(float)> onChangeProgressValue;

    void awake() override;
    void onDestroy() override;

    // Takes `contents` as the records in use and lists the download folder below `downPath`.
    void SettingDownloadInfo(const std::optional<std::vector<KVDLCInfo>>& contents,
                             const std::filesystem::path& downPath);
    // Every record of the language, one after another (refreshed from the content list first).
    void RunDownloadContents(plat::SystemLanguage contentsLanguage);
    // The first record of the content id in the language.
    void RunDownloadContents(plat::SystemLanguage contentsLanguage, int nContentsID);
    // As above, and end once that request has been served.
    eng::Routine RunDownloadContetnsAsync(plat::SystemLanguage contentsLanguage);
    eng::Routine RunDownloadContetnsAsync(plat::SystemLanguage contentsLanguage, int nContentsID);
    // Whether the content must be (re)downloaded; removes a stale copy. Uses the records and the
    // folder listing as last set.
    bool IsDownloadRequestFile(int nContentsID, plat::SystemLanguage contentsLanguage);
    std::string GetDownloadFaildReason() const { return strDownloadFaildReason; }

    // What happened to one record.
    struct Outcome {
        int id = 0;
        std::string lang;
        std::string result;  // "downloaded", "skipped" (already current), "failed", "refused"
        std::string reason;  // why it failed or was refused
    };
    // Every outcome of this run, oldest first.
    const std::vector<Outcome>& outcomes() const { return outcomes_; }
    // True while a request runs or waits.
    bool isBusy() const { return busy_; }
    // Progress of the file being downloaded (0 when idle), and its place in its request.
    float currentProgress() const { return progress_; }
    int currentFile() const { return fileIndex_; }
    int currentFileCount() const { return fileCount_; }

    // Starts a download of every record of `language` once the content list of this run is known
    // (or the title step has ended without one): the command line's --download.
    static void requestAtStart(plat::SystemLanguage language, std::optional<int> contentsID);
    // The command line's "LANG" or "LANG:ID" (a language the game speaks, "en"); false with a
    // message for the user.
    static bool parseDownloadOption(const std::string& text, plat::SystemLanguage& language,
                                    std::optional<int>& contentsID, std::string& why);
    // {"cmd":"download", ...} on the automation channel (docs/downloads.md).
    static void addAutomationCommand();
    void update() override;

private:
    struct Request {
        std::string lang;
        std::optional<int> id;
        std::uint64_t number = 0;  // given by queue(): requests are numbered in the order they came
    };
    void queue(Request r);
    eng::Routine pump();
    eng::Routine CorTotallyDownloadProgress();
    eng::Routine CorOnceDownloadProgress(KVDLCInfo contentsInfo);
    eng::Routine CorContentsDownloadProgress(KVDLCInfo contentsInfo);
    bool CheckDownloadEnv(const KVDLCInfo& contentsInfo);
    std::string GetExistsFileCheckSum(const std::string& fileName);
    void DeleteExistsFile(const std::string& originFileName, const std::string& checkSumExistsFile);
    bool IsVaildFile(const std::string& sourceCheckSum, const std::string& destinationCheckSum) const;
    bool IsAvailableFile(const std::string& checksum, const std::string& checkSumExistsFile,
                         const std::string& fileName);
    void relist();
    void finish(const KVDLCInfo& info, const std::string& result, const std::string& reason,
                const std::string& file = "");
    // Why a download failed, as the parent is told; the first failure of a request is kept.
    enum class Failure { None, NoNetwork, Storage, Damaged, Unreachable };
    void fail(const KVDLCInfo& info, Failure why, const std::string& reason);
    // After a request with a failure: a dialog says why and offers to run the request again.
    void offerRetry(const Request& request, Failure why);
    void reportProgress(float value);

    std::deque<Request> requests_;
    // Requests are served in order, so one number says which have ended. Kept by the process
    // (not the downloader) so a routine awaiting a request never needs the downloader itself.
    static inline std::uint64_t queued_ = 0, served_ = 0;
    static eng::Routine awaitServed(std::uint64_t number);
    Request current_;
    std::vector<Outcome> outcomes_;
    bool busy_ = false;
    float progress_ = 0;
    float tracedProgress_ = -1;
    int fileIndex_ = 0, fileCount_ = 0;
    Failure requestFailure_ = Failure::None;
    static inline std::optional<std::pair<plat::SystemLanguage, std::optional<int>>> pendingStart_;
    static const bool staticsJoined_;
};

}  // namespace Kestrova::Util
