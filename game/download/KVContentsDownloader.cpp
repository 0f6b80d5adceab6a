/*
 * Downloads content files for a language, or a single one by id, and keeps track of which are
 * already on the device. Requests from the game, the start option, the retry popup and the
 * automation command meet in queue(), and one pump() routine serves them in order. For each file
 * it checks the record, network and space, compares the stored marker with the record's checksum,
 * streams the body to a partial file and has verifyAndCommit put it in place on a worker. Every
 * file handled ends in finish(), and a request with a failure ends in one offer to retry. Apart
 * from that worker step, shared fields are used without locks.
 */
#include "game/download/KVContentsDownloader.h"

#include <algorithm>
#include <cctype>

#include "engine/automation/Automation.h"
#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "engine/core/Trace.h"
#include "engine/core/Work.h"
#include "engine/data/Files.h"
#include "engine/net/WebRequest.h"
#include "engine/scene/SceneManager.h"
#include "game/download/DownloadFiles.h"
#include "game/download/DownloadProgressView.h"
#include "game/host/KVAndroidApplication.h"
#include "game/host/KVApplication.h"
#include "game/patcher/KVPatcherLocalFileManager.h"
#include "game/patcher/KVPatcherModule.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/KVNativePopupController.h"
#include "game/services/Localization.h"
#include "platform/Facilities.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(KVContentsDownloader);

// A new engine starts with no pending start, no folder and the usual limits.
const bool KVContentsDownloader::staticsJoined_ = eng::Statics::join("KVContentsDownloader::statics", [] {
    pendingStart_.reset();
    queued_ = served_ = 0;
    _downloadPath.clear();
    connectSeconds = 10;
    totalSeconds = 900;
});

using Patcher::KVPatchDataContainer;
using Patcher::KVPatcherLocalFileManager;
using Patcher::KVPatcherModule;

namespace {

// Records are matched and files named by the capital form, "EN" for "en", so codes are raised
// before they are compared. The cast to unsigned char matters because toupper is undefined for
// negative char values.
std::string upperCode(plat::SystemLanguage language) {
    std::string code = KVLanguageManager::GetLanguageCode(language);
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return code;
}

// Content 12 in EN gives "12_EN", the stem shared by the content file and its markers.
std::string originName(const Patcher::KVDLCInfo& info) {
    return std::to_string(info.nID) + "_" + info.contentsLanguage;
}

// Why the record's texts cannot become file names; "" when they can.
std::string unsafeName(const Patcher::KVDLCInfo& info) {
    if (!dlc::validLanguage(info.contentsLanguage)) return "language is not two or three capital letters";
    if (!dlc::validChecksum(info.checksum)) return "checksum is not letters and digits";
    return "";
}

nlohmann::json outcomeJson(const KVContentsDownloader::Outcome& o) {
    return {{"id", o.id}, {"lang", o.lang}, {"result", o.result}, {"reason", o.reason}};
}

}  // namespace

void KVContentsDownloader::awake() {
    SingletonComponent<KVContentsDownloader>::awake();
    SettingDownloadInfo(KVPatchDataContainer::lstDLCInfo(), KVPatcherLocalFileManager::localFolderPath());
}

void KVContentsDownloader::onDestroy() { SingletonComponent<KVContentsDownloader>::onDestroy(); }

// Replaces the records and the folder together and then lists the folder again. `contents` may be
// empty when the list has not arrived. A folder that cannot be prepared is just logged here; the
// listing then stays empty, and a download reports the reason when it needs the folder.
void KVContentsDownloader::SettingDownloadInfo(const std::optional<std::vector<KVDLCInfo>>& contents,
                                               const std::filesystem::path& downPath) {
    lstContents = contents;
    std::filesystem::path folder = downPath / downloadFolderName;
    _downloadPath = folder.string();
    std::string why;
    if (!dlc::prepareFolder(folder, why)) eng::Log::warning("[Download] " + why);
    // Left by a download that was killed; no other writer runs while none is busy.
    if (!busy_) dlc::removeTemporaries(folder);
    relist();
}

// Cleared first, so a folder that is refused leaves no names of an earlier listing behind.
void KVContentsDownloader::relist() {
    lstExistsFileNames.clear();
    std::string why;
    if (!dlc::prepareFolder(_downloadPath, why)) return;
    lstExistsFileNames = eng::Files::list(_downloadPath);
}

// Adds the request to the line and starts pump() if none is running; a running one picks it up by
// itself.
void KVContentsDownloader::queue(Request r) {
    eng::Trace::record("download",
                       {{"event", "queued"}, {"lang", r.lang}, {"id", r.id ? nlohmann::json(*r.id) : nullptr}});
    // Numbers start at 1 while served_ starts at 0, so a request counts as waiting until pump()
    // reaches its number.
    r.number = ++queued_;
    requests_.push_back(std::move(r));
    if (!busy_) {
        // Set before the routine starts, because pump() may run to its end inside startRoutine and
        // clear the flag again. Setting it afterwards would leave the downloader busy with nothing
        // running.
        busy_ = true;
        eng::RoutineHandle handle = startRoutine(pump());
        // A request that needs no frame (refused, offline) has been served already.
        corTotallyDownload = busy_ ? handle : eng::RoutineHandle{};
    }
}

// Queues every record of the language. With no records even after a fresh look at the content
// list, nothing is queued and no popup appears.
void KVContentsDownloader::RunDownloadContents(plat::SystemLanguage contentsLanguage) {
    if (!lstContents || lstContents->empty()) {
        // The content list may have arrived since the last listing.
        SettingDownloadInfo(KVPatchDataContainer::lstDLCInfo(), KVPatcherLocalFileManager::localFolderPath());
        if (!lstContents || lstContents->empty()) {
            eng::Log::info("Empty download list");
            eng::Trace::record("download", {{"event", "empty"}});
            return;
        }
    }
    queue({upperCode(contentsLanguage), std::nullopt});
}

void KVContentsDownloader::RunDownloadContents(plat::SystemLanguage contentsLanguage, int nContentsID) {
    // pump() looks an id up in the records as they stand and refreshes them for whole-language
    // requests alone, so they are refreshed here first.
    SettingDownloadInfo(KVPatchDataContainer::lstDLCInfo(), KVPatcherLocalFileManager::localFolderPath());
    queue({upperCode(contentsLanguage), nContentsID});
}

eng::Routine KVContentsDownloader::RunDownloadContetnsAsync(plat::SystemLanguage contentsLanguage) {
    queue({upperCode(contentsLanguage), std::nullopt});
    // queue() has just given this number out, and it is passed by value, so requests queued later
    // do not lengthen the wait.
    co_await awaitServed(queued_);
}

eng::Routine KVContentsDownloader::RunDownloadContetnsAsync(plat::SystemLanguage contentsLanguage, int nContentsID) {
    queue({upperCode(contentsLanguage), nContentsID});
    co_await awaitServed(queued_);
}

// Waits until the request with this number is over, however it ended: pump() raises served_ after
// failures and unknown ids as well. The condition captures the number alone, since served_ is
// static.
eng::Routine KVContentsDownloader::awaitServed(std::uint64_t number) {
    co_await eng::wait::until([number] { return served_ >= number; });
}

// Serves the requests in order, one at a time. Each whole-language request refreshes the
// records from the content list when it starts, so it sees the list of that moment.
eng::Routine KVContentsDownloader::pump() {
    while (!requests_.empty()) {
        current_ = requests_.front();
        requests_.pop_front();
        downloadLang = current_.lang;
        // Cleared for each request, so a failure in one does not bring up a retry offer for the
        // next.
        requestFailure_ = Failure::None;
        if (!current_.id) {
            SettingDownloadInfo(KVPatchDataContainer::lstDLCInfo(), KVPatcherLocalFileManager::localFolderPath());
            eng::Routine all = CorTotallyDownloadProgress();
            co_await all;
        } else {
            // A copy, because the records can be replaced while the download is suspended.
            std::optional<KVDLCInfo> found;
            if (lstContents)
                for (const auto& r : *lstContents)
                    if (r.nID == *current_.id && r.contentsLanguage == downloadLang) {
                        found = r;
                        break;
                    }
            if (found) {
                fileIndex_ = 1;
                fileCount_ = 1;
                eng::Routine once = CorOnceDownloadProgress(*found);
                co_await once;
            } else {
                // An id without a record in this language is logged and traced, but it adds no
                // outcome and offers no retry.
                eng::Log::warning("[Download] no content " + std::to_string(*current_.id) + " in " + downloadLang);
                eng::Trace::record("download", {{"event", "missing"}, {"id", *current_.id}, {"lang", downloadLang}});
            }
        }
        // Raised before the retry offer, so those who wait for this request go on without an
        // answer to the popup.
        served_ = current_.number;
        eng::Trace::record("download", {{"event", "ended"}, {"lang", current_.lang}});
        if (requestFailure_ != Failure::None) offerRetry(current_, requestFailure_);
    }
    // Nothing suspends between the last look at the empty line and this point, so no request can
    // slip in unseen; the next queue() starts a new pump.
    busy_ = false;
    progress_ = 0;
    fileIndex_ = fileCount_ = 0;
    corTotallyDownload = {};
    DownloadProgressView::hide();
}

eng::Routine KVContentsDownloader::CorTotallyDownloadProgress() {
    // The matching records are copied out first, since a new list may replace lstContents while a
    // file is loading. A file that fails does not stop the ones after it.
    std::vector<KVDLCInfo> mine;
    if (lstContents)
        for (const auto& r : *lstContents)
            if (r.contentsLanguage == downloadLang) mine.push_back(r);
    fileCount_ = static_cast<int>(mine.size());
    for (size_t i = 0; i < mine.size(); ++i) {
        fileIndex_ = static_cast<int>(i) + 1;
        downloadFileFormat = dlc::extensionOf(mine[i].downloadURL);
        eng::Routine one = CorContentsDownloadProgress(mine[i]);
        co_await one;
    }
}

eng::Routine KVContentsDownloader::CorOnceDownloadProgress(KVDLCInfo contentsInfo) {
    eng::Routine one = CorContentsDownloadProgress(contentsInfo);
    co_await one;
}

// Takes one record from check to saved file. Each way out records exactly one outcome through
// finish() or fail(): refused, failed, skipped or downloaded. The record comes by value because
// the routine outlives the call that made it.
eng::Routine KVContentsDownloader::CorContentsDownloadProgress(KVDLCInfo contentsInfo) {
    progress_ = 0;
    // Below any real progress, so the first report gets a trace line even at 0.
    tracedProgress_ = -1;
    if (std::string why = unsafeName(contentsInfo); !why.empty()) {
        eng::Log::warning("[Download] content " + std::to_string(contentsInfo.nID) + " refused: " + why);
        // Goes through finish() and not fail(), so no retry is offered: the same record would be
        // refused again.
        finish(contentsInfo, "refused", why);
        co_return;
    }
    // A fresh probe for each file: a long run may lose (or regain) the network on the way.
    eng::Routine probe = KVPatcherModule::ProbeNetwork();
    co_await probe;
    if (!CheckDownloadEnv(contentsInfo)) {
        // CheckDownloadEnv answers just yes or no, so the network is asked once more to tell which
        // of its two checks failed.
        fail(contentsInfo, KVPatcherModule::IsEnableInternet() ? Failure::Storage : Failure::NoNetwork,
             strDownloadFaildReason);
        co_return;
    }
    downloadFileFormat = dlc::extensionOf(contentsInfo.downloadURL);
    // Kept here: a check of another record may change the shared fields while this one runs.
    const std::string contentName = originName(contentsInfo) + downloadFileFormat;
    const std::string origin = originName(contentsInfo);
    // For content 12 in EN with checksum ab12 this is "12_EN_ab12_.bin".
    const std::string marker = origin + "_" + contentsInfo.checksum + "_" + downloadCheckSumFileFormat;
    // Listed afresh, since an earlier download may have changed the folder since the last listing.
    relist();
    // The lookup uses just the "12_EN_" part of the marker's name. If the folder holds
    // "12_EN_ab12_.bin" and the list now says cd34, it returns "ab12", the two differ and the file
    // is loaded again.
    if (IsAvailableFile(contentsInfo.checksum, GetExistsFileCheckSum(marker), contentName)) {
        finish(contentsInfo, "skipped", "");
        co_return;
    }
    // The size bounds the download as it streams: a record that gives none, or more than any
    // pack may be, names no size to hold the server to.
    if (contentsInfo.fileSize == 0 || contentsInfo.fileSize > kMaxDownloadBytes) {
        fail(contentsInfo, Failure::Damaged,
             contentsInfo.fileSize == 0 ? std::string("the list gives it no size")
                                        : "larger than " + std::to_string(kMaxDownloadBytes) + " bytes");
        co_return;
    }

    eng::Trace::record("download", {{"event", "start"},
                                    {"id", contentsInfo.nID},
                                    {"lang", contentsInfo.contentsLanguage},
                                    {"url", contentsInfo.downloadURL}});
    DownloadProgressView::show(fileIndex_, fileCount_, 0);
    auto req = eng::WebRequest::get(contentsInfo.downloadURL);
    req->setTimeouts(connectSeconds, totalSeconds);
    // The body streams to a partial file beside the content, never into memory, and fails as soon
    // as it passes the size the record gives.
    const std::string partial = dlc::partialName(contentName);
    // relist() drops the reason when the folder cannot be prepared; asking again here gives the
    // failure its text.
    if (std::string why; !dlc::prepareFolder(_downloadPath, why)) {
        eng::Log::error("[Error]Download error :" + why);
        fail(contentsInfo, Failure::Storage, why);
        co_yield "download_error";
        co_return;
    }
    req->setBodyFile((std::filesystem::path(_downloadPath) / partial).string());
    req->setMaxBytes(static_cast<std::int64_t>(contentsInfo.fileSize));
    req->send();
    // Polls once a frame, which keeps the game running while the body arrives.
    while (!req->isDone()) {
        reportProgress(req->downloadProgress());
        co_await eng::wait::nextFrame();
    }
    if (req->result() != eng::WebResult::Success) {
        // Reads as the result's name, then the response code if there is one, then the request's
        // own message if it has one.
        std::string error = std::string(eng::webResultName(req->result())) +
                            (req->responseCode() ? " " + std::to_string(req->responseCode()) : "") +
                            (req->error().empty() ? "" : ": " + req->error());
        eng::Log::error("[Error]Download error :" + error);
        // verifyAndCommit is not reached on this path, so the partial file has to be removed here.
        eng::Files::remove(std::filesystem::path(_downloadPath) / partial);
        // A body longer than its record is a damaged file; one that could not be written, a
        // storage fault; anything else, a service out of reach.
        Failure why = req->result() != eng::WebResult::DataError               ? Failure::Unreachable
                      : req->error().find("cannot write") != std::string::npos ? Failure::Storage
                                                                               : Failure::Damaged;
        fail(contentsInfo, why, error);
        co_yield "download_error";
        co_return;
    }

    // Filled with copies of all the worker needs, so it reads no field of the downloader while the
    // main thread goes on.
    dlc::Commit commit;
    commit.folder = _downloadPath;
    commit.contentName = contentName;
    commit.markerName = marker;
    commit.markerPrefix = origin + "_";
    commit.bodyFileName = partial;
    commit.expectedSize = contentsInfo.fileSize;
    commit.checksum = contentsInfo.checksum;
    // Let go before the worker opens the partial file that the request was writing.
    req.reset();
    // Checked and written off the main thread. Should the downloader go away meanwhile, a write
    // that has begun is finished whole and its answer dropped; nothing here runs again.
    auto commitBody = [commit] { return dlc::verifyAndCommit(commit); };
    std::string committed = co_await eng::wait::work(commitBody);
    // Needed after a failure too: the commit may have removed old markers before it stopped.
    relist();
    if (!committed.empty()) {
        eng::Log::error("[Error]Download error :" + committed);
        // Tells the two causes apart by the first word of verifyAndCommit's text. "cannot write
        // ..." is a storage fault, while "wrong size ..." or "empty body" means damaged. New
        // messages there must keep to this.
        fail(contentsInfo, committed.rfind("cannot", 0) == 0 ? Failure::Storage : Failure::Damaged, committed);
        co_yield "download_error";
        co_return;
    }
    // The loop above may end before it has seen the full value, so it is reported here, once the
    // file is in place.
    reportProgress(1.0f);
    finish(contentsInfo, "downloaded", "", contentName);
}

// Passes one value on to the field that currentProgress-style readers poll, to the callback when
// one is set, and to the banner.
void KVContentsDownloader::reportProgress(float value) {
    progress_ = value;
    if (onChangeProgressValue) onChangeProgressValue(value);
    DownloadProgressView::show(fileIndex_, fileCount_, value);
    // The trace gets a line per tenth, not per frame.
    if (value >= 1.0f || value - tracedProgress_ >= 0.1f) {
        // After a line at 0, a value of 0.05 gets none and 0.12 does; the next then waits for
        // about 0.22.
        tracedProgress_ = value;
        eng::Trace::record("download", {{"event", "progress"}, {"value", value}});
    }
}

// The single end of every file: stores the outcome, which the automation command lists, and traces
// it with the result as the event's name.
void KVContentsDownloader::finish(const KVDLCInfo& info, const std::string& result, const std::string& reason,
                                  const std::string& file) {
    Outcome o{info.nID, info.contentsLanguage, result, reason};
    outcomes_.push_back(o);
    nlohmann::json data = outcomeJson(o);
    data["event"] = result;
    if (!file.empty()) data["file"] = file;
    eng::Trace::record("download", std::move(data));
    if (result == "downloaded")
        eng::Log::info("[Download] content " + std::to_string(info.nID) + " " + info.contentsLanguage + " saved");
}

void KVContentsDownloader::fail(const KVDLCInfo& info, Failure why, const std::string& reason) {
    // The first failure of a request is the one its popup explains. If file 1 was unreachable and
    // file 3 found no space, the popup says unreachable.
    if (requestFailure_ == Failure::None) requestFailure_ = why;
    finish(info, "failed", reason);
}

// Shown by pump() once per request, however many of its files failed.
void KVContentsDownloader::offerRetry(const Request& request, Failure why) {
    // Both tables are indexed by the number of the Failure value, so their order must follow that
    // enum, and a new value needs an entry in each.
    static const char* const kTerms[] = {"", "network_not_connected", "external_storage_exceed_for_download",
                                         "dlc_failed_damaged", "dlc_failed_unreachable"};
    static const char* const kNames[] = {"", "no_network", "storage", "damaged", "unreachable"};
    eng::Trace::record("download", {{"event", "retry_offered"},
                                    {"lang", request.lang},
                                    {"id", request.id ? nlohmann::json(*request.id) : nullptr},
                                    {"why", kNames[static_cast<int>(why)]}});
    KVNativePopupDesc d;
    d.title = Localization::GetTermTranslation("dlc_failed");
    d.msg = Localization::GetTermTranslation(kTerms[static_cast<int>(why)]);
    d.btnOk = Localization::GetTermTranslation("dlc_retry");
    d.btnCancel = Localization::GetTermTranslation("dlc_close");
    // Holds the language and the id by value and looks the downloader up when the button is
    // pressed, as the popup may outlast it. The whole request is queued again, but files saved the
    // first time have a matching marker and are skipped.
    d.okAction = [lang = request.lang, id = request.id] {
        if (auto* d = Instance()) d->queue({lang, id});
    };
    d.cancelAction = [] {};
    KVNativePopupController::ShowPopup(d);
}

// Network first, then space; the first check that fails leaves its translated text in
// strDownloadFaildReason, which is empty after a pass.
bool KVContentsDownloader::CheckDownloadEnv(const KVDLCInfo& contentsInfo) {
    strDownloadFaildReason = "";
    if (!KVPatcherModule::IsEnableInternet()) {
        strDownloadFaildReason = Localization::GetTermTranslation("network_not_connected");
        return false;
    }
    bool enough = false;
    KVApplication* host = KVApplication::HasInstance() ? KVApplication::Instance() : nullptr;
    if (host && host->application) {
        enough = host->application->CheckAvailableStorageSpace(contentsInfo.fileSize);
    } else {
        auto free = plat::Facilities::device().freeBytes(_downloadPath);
        // Free space that cannot be read counts as too little.
        enough = free && KVAndroidApplication::EnoughSpace(contentsInfo.fileSize, *free);
    }
    if (!enough) {
        strDownloadFaildReason = Localization::GetTermTranslation("external_storage_exceed_for_download");
        return false;
    }
    return true;
}

// Answers whether the content has to be downloaded. This is more than a question: it sets the
// shared language and file format, and it removes an outdated copy it finds. Without a list, or
// without a matching record, the answer is false.
bool KVContentsDownloader::IsDownloadRequestFile(int nContentsID, plat::SystemLanguage contentsLanguage) {
    downloadLang = upperCode(contentsLanguage);
    if (!lstContents) return false;
    for (const auto& record : *lstContents) {
        if (record.nID != nContentsID || record.contentsLanguage != downloadLang) continue;
        // A record whose texts cannot name a file is never available, and names nothing to remove.
        if (!unsafeName(record).empty()) return true;
        // Set before DeleteExistsFile runs, which builds the content file's name from this field.
        downloadFileFormat = dlc::extensionOf(record.downloadURL);
        std::string origin = originName(record);
        std::string stored = GetExistsFileCheckSum(origin + "_" + record.checksum + "_" + downloadCheckSumFileFormat);
        if (!IsAvailableFile(record.checksum, stored, origin + downloadFileFormat)) {
            DeleteExistsFile(origin, stored);
            return true;
        }
    }
    return false;
}

// Finds the checksum of the copy on the device. For "12_EN_ab12_.bin" the prefix runs through the
// second "_", "12_EN_"; a listed "12_EN_cd34_.bin" then gives "cd34". The names come from the last
// relist(), not from the disk. With no marker the answer is "".
std::string KVContentsDownloader::GetExistsFileCheckSum(const std::string& fileName) {
    auto first = fileName.find('_');
    auto second = first == std::string::npos ? std::string::npos : fileName.find('_', first + 1);
    if (second == std::string::npos) return "";
    std::string prefix = fileName.substr(0, second + 1);
    const std::string suffix = "_" + downloadCheckSumFileFormat;
    for (const std::string& name : lstExistsFileNames) {
        // A marker needs at least one character between prefix and suffix; this also keeps the
        // length subtracted below from going under zero.
        if (name.rfind(prefix, 0) != 0 || name.size() <= prefix.size() + suffix.size()) continue;
        if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        std::string checksum = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (dlc::validChecksum(checksum)) return checksum;
    }
    return "";
}

// Removes the marker before the content, so a stop in between leaves content that counts as
// missing. An empty checksum means no marker was found, and then nothing is removed. The listing
// keeps the old name until the next relist(); that does no harm, as IsAvailableFile asks the disk
// for the content file.
void KVContentsDownloader::DeleteExistsFile(const std::string& originFileName, const std::string& checkSumExistsFile) {
    if (checkSumExistsFile.empty()) return;
    std::filesystem::path folder = _downloadPath;
    eng::Files::remove(folder / (originFileName + "_" + checkSumExistsFile + "_" + downloadCheckSumFileFormat));
    eng::Files::remove(folder / (originFileName + downloadFileFormat));
    eng::Trace::record("download",
                       {{"event", "removed"}, {"origin", originFileName}, {"checksum", checkSumExistsFile}});
}

bool KVContentsDownloader::IsVaildFile(const std::string& sourceCheckSum,
                                       const std::string& destinationCheckSum) const {
    // Capitals count: a stored "AB12" does not match "ab12" in the list, so the file is loaded
    // again.
    return sourceCheckSum == destinationCheckSum;
}

bool KVContentsDownloader::IsAvailableFile(const std::string& checksum, const std::string& checkSumExistsFile,
                                           const std::string& fileName) {
    // A marker counts only beside a non-empty content file.
    if (!dlc::isNonEmptyFile(_downloadPath, fileName)) return false;
    return IsVaildFile(checksum, checkSumExistsFile);
}

// Starts the request left by requestAtStart, waiting frame by frame until the content list is
// there or the main menu is reached.
void KVContentsDownloader::update() {
    if (!pendingStart_) return;
    // The title step fills the content list; without one, the main menu says the step is over.
    if (!KVPatchDataContainer::lstDLCInfo() && eng::SceneManager::activeSceneName() != "MainScene") return;
    // Copied out and then cleared before the start, so it runs once and the copies stay valid
    // after the reset.
    auto [language, id] = *pendingStart_;
    pendingStart_.reset();
    if (id)
        RunDownloadContents(language, *id);
    else
        RunDownloadContents(language);
}

// Stored before Instance() is called, ready for update() to find. A second call before the start
// replaces the first.
void KVContentsDownloader::requestAtStart(plat::SystemLanguage language, std::optional<int> contentsID) {
    pendingStart_ = std::make_pair(language, contentsID);
    Instance();
}

bool KVContentsDownloader::parseDownloadOption(const std::string& text, plat::SystemLanguage& language,
                                               std::optional<int>& contentsID, std::string& why) {
    // The message is set up front so that every early return carries it, and it is cleared on
    // success. `language` may be written even when the answer is false.
    why = "--download wants LANG or LANG:ID, LANG one of ko, en, zh, ja, es, pt and ID a content id";
    auto colon = text.find(':');
    // "en:101" splits into "en" and "101". Without a colon the whole text is the language and the
    // id stays empty, which asks for all of its records.
    std::string code = text.substr(0, colon);
    language = plat::languageFromCode(code);
    if (code.empty() || !KVLanguageManager::IsUsableLanguage(language)) return false;
    contentsID.reset();
    if (colon != std::string::npos) {
        std::string digits = text.substr(colon + 1);
        // Nine digits reach at most 999999999, which fits an int, so std::stoi cannot throw. A
        // sign, a space or "en:" with nothing after it is refused.
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        contentsID = std::stoi(digits);
    }
    why.clear();
    return true;
}

void KVContentsDownloader::addAutomationCommand() {
    // {"cmd":"download","language":"en"}            every record of the language
    // {"cmd":"download","language":"en","id":101}   one record
    // {"cmd":"download","check":true,"language":"en","id":101}   IsDownloadRequestFile
    // {"cmd":"download"}                            the state only
    eng::Automation::addCommand("download", [](const nlohmann::json& req) -> nlohmann::json {
        auto* d = Instance();
        if (!d) return {{"ok", false}, {"error", "no downloader"}};
        auto lang = req.find("language");
        auto id = req.find("id");
        if (lang != req.end() && !lang->is_string()) return {{"ok", false}, {"error", "\"language\" must be a string"}};
        // Compared as 64-bit first; reading it straight as an int would silently cut a larger
        // number.
        if (id != req.end() &&
            (!id->is_number_integer() || id->get<int64_t>() < INT32_MIN || id->get<int64_t>() > INT32_MAX))
            return {{"ok", false}, {"error", "\"id\" must be a whole number"}};
        bool check = req.value("check", false);
        if (lang != req.end()) {
            plat::SystemLanguage l = plat::languageFromCode(lang->get<std::string>());
            if (!KVLanguageManager::IsUsableLanguage(l))
                return {{"ok", false}, {"error", "unknown language (ko, en, zh, ja, es, pt)"}};
            if (check) {
                if (id == req.end()) return {{"ok", false}, {"error", "a check wants an \"id\""}};
                // A check returns its answer alone, without the state, and like any call of
                // IsDownloadRequestFile it may remove an outdated copy.
                return {{"ok", true}, {"needed", d->IsDownloadRequestFile(id->get<int>(), l)}};
            }
            if (id != req.end())
                d->RunDownloadContents(l, id->get<int>());
            else
                d->RunDownloadContents(l);
        }
        // Built after any request above was queued, so the state already includes it. An id
        // without a language starts nothing.
        nlohmann::json outcomes = nlohmann::json::array();
        for (auto& o : d->outcomes()) outcomes.push_back(outcomeJson(o));
        return {{"ok", true},
                {"busy", d->isBusy()},
                {"progress", d->currentProgress()},
                {"reason", d->GetDownloadFaildReason()},
                {"folder", downloadPath()},
                {"files", d->lstExistsFileNames},
                {"outcomes", outcomes}};
    });
}

}  // namespace Kestrova::Util
