// Content downloads through the real engine against the real local services on loopback: the
// content list comes from the patch routine, the packs from the content service, and every fault
// the service can play is checked against what is left in the download folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/core/Trace.h"
#include "engine/data/Files.h"
#include "game/download/DownloadFiles.h"
#include "game/download/DownloadProgressView.h"
#include "game/download/KVContentsDownloader.h"
#include "game/host/KVApplication.h"
#include "game/patcher/KVPatchDataContainer.h"
#include "game/patcher/KVPatcherLocalFileManager.h"
#include "game/patcher/KVPatcherModule.h"
#include "game/services/Localization.h"
#include "platform/RecordingFacilities.h"
#include "platform/SystemDialog.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/ServicesProcess.h"

using namespace Kestrova::Util;
using namespace Kestrova::Util::Patcher;
using nlohmann::json;
using plat::SystemLanguage;
namespace fs = std::filesystem;

namespace {

// `done` points into the caller's frame, so the caller has to keep pumping until it turns true. It
// is set after the awaited patch has finished, not when the routine starts.
eng::Routine runPatch(bool* done) {
    co_await KVPatcherModule::KVPatchInit();
    *done = true;
}

// Waits for one request through the routine form, then calls `then`.
eng::Routine awaitOne(KVContentsDownloader* d, SystemLanguage language, int id, std::function<void()> then) {
    // `then` is taken by value, so it lives in the coroutine frame across the wait. Whatever it
    // captures by reference has to outlive that wait.
    eng::Routine r = d->RunDownloadContetnsAsync(language, id);
    co_await r;
    then();
}

// Expected lists in these tests are written in byte order, where '.' sorts before '_':
// "101_EN.zip" comes before "101_EN_<checksum>_.bin".
std::vector<std::string> filesIn(const fs::path& folder) { return eng::Files::list(folder); }

// Fixture that gives a test its own services process and headless engine. `services` is declared
// before `h`, so it is destroyed after it, and the engine never outlives the servers it talks to.
// The game-side singletons and time limits are process-wide, which is why `reset` runs both before
// and after a test.
struct DownloadTest : ::testing::Test {
    testsupport::ServicesProcess services;
    std::unique_ptr<testsupport::HeadlessEngine> h;

    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs with `h` null, which
        // `h.reset()` accepts.
        ASSERT_TRUE(services.running());
        reset();
        h = std::make_unique<testsupport::HeadlessEngine>(testsupport::HeadlessOptions{.builtInAssets = true});
        // The origin is set before InitApplication so that requests made by the start-up itself
        // already go to the loopback services.
        EngineEditor::KVProjectAppSettings::setServicesOrigin(services.origin());
        KVPatcherLocalFileManager::connectSeconds = 1;
        KVPatcherLocalFileManager::totalSeconds = 2;
        // Short limits let a dead connection end well inside the limit of 20 that `download` pumps
        // for. `reset` puts back 10 and 900.
        KVContentsDownloader::connectSeconds = 1;
        KVContentsDownloader::totalSeconds = 5;
        KVApplication::InitApplication();
        h->step();
    }
    void TearDown() override {
        // The engine goes first, while the statics its objects may use are still in place; only
        // then are they reset.
        h.reset();
        reset();
    }
    static void reset() {
        pftest::resetPlatformStatics();
        KVPatcherModule::resetForTests();
        KVPatchDataContainer::Reset();
        KVContentsDownloader::connectSeconds = 10;
        KVContentsDownloader::totalSeconds = 900;
    }
    // The content list of this moment, as the title step reads it.
    void patch() {
        // Emptying the container first makes the last assertion meaningful: a list found there can
        // only come from this run, not from an earlier one.
        KVPatchDataContainer::Reset();
        bool done = false;
        KVApplication::Instance()->startRoutine(runPatch(&done));
        ASSERT_TRUE(pftest::pumpUntil(*h, [&] { return done; }));
        ASSERT_TRUE(KVPatchDataContainer::lstDLCInfo());
    }
    // A brace list of pairs that start with a string becomes a JSON object, so `{{"fault",
    // "slow"}}` posts {"fault":"slow"}. A choice concerns the service only; a changed list reaches
    // the game at the next `patch`.
    void content(const json& choice) { ASSERT_TRUE(services.post("/_control/content", choice)["ok"]) << choice; }
    // Asks the service on every call, so size and checksum are those of the revision being served
    // now. An unknown id gives JSON null.
    json pack(int id) {
        json state = services.get("/_control/content");
        for (auto& p : state["packs"])
            if (p["id"] == id) return p;
        return nullptr;
    }
    KVContentsDownloader* d() { return KVContentsDownloader::Instance(); }
    fs::path folder() { return KVPatcherLocalFileManager::localFolderPath() / "dlc"; }
    // Runs one request to its end.
    void download(SystemLanguage language, std::optional<int> id = std::nullopt) {
        // With an id, one record is requested; without one, the request covers the records of that
        // language, as the hostile list test shows with several outcomes from one call.
        if (id)
            d()->RunDownloadContents(language, *id);
        else
            d()->RunDownloadContents(language);
        // The request only starts above; the engine has to be stepped for it to progress. A failed
        // assertion here leaves this helper but not the calling test, so callers check `last()`
        // themselves.
        ASSERT_TRUE(pftest::pumpUntil(
            *h, [&] { return !d()->isBusy(); }, 20));
    }
    // Before any outcome exists this returns a default one, so a comparison simply fails instead
    // of reading the back of an empty vector.
    KVContentsDownloader::Outcome last() {
        return d()->outcomes().empty() ? KVContentsDownloader::Outcome{} : d()->outcomes().back();
    }
    // The count runs over the services' whole log, so a test that downloads more than once
    // compares it with an earlier reading.
    size_t packRequests() {
        size_t n = 0;
        for (auto& r : services.received())
            if (r["service"] == "content") ++n;
        return n;
    }
    // The marker carries the checksum in its name, as in "101_EN_<sha256>_.bin". It is built from
    // the revision served now, so the name of an older copy has to be saved before the revision
    // changes.
    std::string marker(int id, const std::string& lang) {
        return std::to_string(id) + "_" + lang + "_" + pack(id)["sha256"].get<std::string>() + "_.bin";
    }
};

}  // namespace

TEST_F(DownloadTest, AGoodDownloadLandsWithItsMarkerReportsProgressToOneAndIsSkippedWhenCurrent) {
    // A slow answer spreads the transfer over several frames; otherwise there might be no progress
    // value between 0 and 1 to see.
    content({{"fault", "slow"}});
    patch();
    std::vector<float> progress;
    bool bannerSeen = false;
    d()->onChangeProgressValue = [&](float v) {
        progress.push_back(v);
        // The banner is sampled during the progress reports because it is already gone when
        // `download` returns.
        bannerSeen = bannerSeen || DownloadProgressView::visible();
    };
    download(SystemLanguage::English);

    ASSERT_EQ(last().result, "downloaded") << last().reason;
    // Comparing the whole folder also proves that no partial file stayed behind.
    EXPECT_EQ(filesIn(folder()), (std::vector<std::string>{"101_EN.zip", marker(101, "EN")}));
    auto bytes = eng::Files::readBytes(folder() / "101_EN.zip");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), pack(101)["size"].get<size_t>());
    EXPECT_EQ(dlc::sha256Hex(bytes->data(), bytes->size()), pack(101)["sha256"]);
    // The marker is empty; its name is the whole record.
    EXPECT_EQ(eng::Files::length(folder() / marker(101, "EN")), 0);

    ASSERT_GE(progress.size(), 3u) << "a slow pack takes several frames";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float v) { return v > 0 && v < 1; }));
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(bannerSeen);
    EXPECT_FALSE(DownloadProgressView::visible()) << "the banner goes once the request is served";

    // Current now: the check says so at once, and a second run asks the server for nothing.
    EXPECT_FALSE(d()->IsDownloadRequestFile(101, SystemLanguage::English));
    size_t asked = packRequests();
    download(SystemLanguage::English);
    EXPECT_EQ(last().result, "skipped");
    EXPECT_EQ(packRequests(), asked);
}

TEST_F(DownloadTest, AChangedChecksumReplacesTheFileAndTheCheckRemovesAStaleCopy) {
    patch();
    download(SystemLanguage::English);
    ASSERT_EQ(last().result, "downloaded");
    // Saved now, because the same call after the revision change gives the new name.
    std::string first = marker(101, "EN");

    content({{"revision", 2}});
    patch();
    download(SystemLanguage::English);
    ASSERT_EQ(last().result, "downloaded") << last().reason;
    std::string second = marker(101, "EN");
    // Were the two names equal, the checks below would pass without anything having been replaced.
    ASSERT_NE(first, second);
    EXPECT_EQ(filesIn(folder()), (std::vector<std::string>{"101_EN.zip", second}));
    auto bytes = eng::Files::readBytes(folder() / "101_EN.zip");
    EXPECT_EQ(dlc::sha256Hex(bytes->data(), bytes->size()), pack(101)["sha256"]);

    // The list moves on again; the check finds the copy stale and clears it out.
    content({{"revision", 3}});
    patch();
    // No download runs before this check, so the new list and the folder are handed to the
    // downloader directly.
    d()->SettingDownloadInfo(KVPatchDataContainer::lstDLCInfo(), KVPatcherLocalFileManager::localFolderPath());
    // The check is not a pure query: when it answers that a download is needed, it has also
    // removed the stale file and its marker, which the next line verifies.
    EXPECT_TRUE(d()->IsDownloadRequestFile(101, SystemLanguage::English));
    EXPECT_TRUE(filesIn(folder()).empty());
}

TEST_F(DownloadTest, EveryFaultLeavesNoFileReportsTheFailureAndKeepsAnEarlierGoodCopy) {
    struct Case {
        const char* fault;  // the content service's own, or a shared fault of the pack's path
        bool shared;
        const char* reasonHas;
    };
    // Each fault is paired with a fragment of its reason, so a case passes only when the download
    // failed for the expected cause. An HTML page, for instance, has to be caught by its length.
    const Case cases[] = {
        {"wrong_size", false, "DataError"},   {"wrong_checksum", false, "wrong checksum"},
        {"truncate", false, "wrong size"},    {"404", false, "404"},
        {"close", true, "ConnectionError"},   {"html", true, "wrong size"},
        {"refused", true, "ConnectionError"},
    };
    patch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Starting from an empty folder ties the emptiness check below to this fault alone.
        for (auto& f : filesIn(folder())) eng::Files::remove(folder() / f);
        if (c.shared)
            services.setFault("/dlc/album_101.zip", c.fault);
        else
            content({{"fault", c.fault}});
        // Taken before the download, so that an error logged by an earlier case cannot satisfy
        // this one.
        uint64_t mark = eng::Trace::lastMark();
        download(SystemLanguage::English);
        EXPECT_EQ(last().result, "failed");
        EXPECT_NE(last().reason.find(c.reasonHas), std::string::npos) << last().reason;
        EXPECT_TRUE(filesIn(folder()).empty());
        bool logged = false;
        for (auto& l : pftest::traced("log", mark))
            logged = logged || l["text"].get<std::string>().rfind("[Error]Download error :", 0) == 0;
        EXPECT_TRUE(logged);
        EXPECT_TRUE(d()->IsDownloadRequestFile(101, SystemLanguage::English));
        // Both kinds of fault are cleared whichever was set, so none reaches the next case or the
        // good download after the loop.
        services.setFault("/dlc/album_101.zip", "none");
        content({{"fault", "none"}});
    }

    // A good copy, then a broken new version: the good copy and its marker stay as they were.
    download(SystemLanguage::English);
    ASSERT_EQ(last().result, "downloaded");
    auto before = filesIn(folder());
    auto bytes = eng::Files::readBytes(folder() / "101_EN.zip");
    // The new revision makes the good copy outdated, so a download is really attempted; the fault
    // then breaks it. The old copy may therefore be given up only after the new bytes have been
    // verified.
    content({{"revision", 2}, {"fault", "wrong_checksum"}});
    patch();
    download(SystemLanguage::English);
    EXPECT_EQ(last().result, "failed");
    EXPECT_EQ(filesIn(folder()), before);
    EXPECT_EQ(eng::Files::readBytes(folder() / "101_EN.zip"), bytes);
}

TEST_F(DownloadTest, NamesThatTryToLeaveTheFolderAreRefusedAndAQueryNeverPicksTheExtension) {
    content({{"list", "hostile"}});
    patch();
    download(SystemLanguage::English);
    // Keyed by id, so the order of serving does not matter. Since the whole map is compared, an
    // outcome for 203 would fail the test.
    std::map<int, std::string> results;
    for (auto& o : d()->outcomes()) results[o.id] = o.result;
    EXPECT_EQ(results, (std::map<int, std::string>{
                           {101, "downloaded"}, {201, "refused"}, {202, "refused"}, {204, "downloaded"}}));
    // 203's language is no language: it is never taken for English.
    auto files = filesIn(folder());
    // The marker of 204 is expected with the checksum of pack 101, so `marker(204, ...)`, which
    // looks up pack 204, is not used for it.
    EXPECT_EQ(files, (std::vector<std::string>{"101_EN.zip", marker(101, "EN"), "204_EN.zip",
                                               "204_EN_" + pack(101)["sha256"].get<std::string>() + "_.bin"}));
    // The walk covers the whole data folder, since a name that got out would land beside or above
    // the download folder, where `filesIn` does not look.
    for (auto& e : fs::recursive_directory_iterator(h->data().path()))
        EXPECT_EQ(e.path().filename().string().find("escaped"), std::string::npos) << e.path();
}

TEST_F(DownloadTest, ALinkInThePlaceOfTheFolderIsNotFollowed) {
    patch();
    testsupport::TempDir elsewhere;
    // Only the parent is created: symlink fails if the download folder itself already exists.
    eng::Files::createFolders(folder().parent_path());
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), folder().c_str()), 0);
    download(SystemLanguage::English);
    EXPECT_EQ(last().result, "failed");
    EXPECT_TRUE(filesIn(elsewhere.path()).empty());
}

TEST_F(DownloadTest, TwoRequestsRunOneAfterTheOther) {
    // The slow first transfer keeps request 101 in flight while 102 is made.
    content({{"fault", "slow"}});
    patch();
    uint64_t mark = eng::Trace::lastMark();
    d()->RunDownloadContents(SystemLanguage::English, 101);
    bool koreanServed = false;
    bool koreanOnDisk = false;
    KVApplication::Instance()->startRoutine(awaitOne(d(), SystemLanguage::Korean, 102, [&] {
        koreanServed = true;
        // Read at the moment the wait ends, not after the pump, so a wait that ended before its
        // file was in place would be caught.
        koreanOnDisk = eng::Files::exists(folder() / "102_KO.zip");
    }));
    ASSERT_TRUE(pftest::pumpUntil(
        *h, [&] { return koreanServed; }, 20));
    EXPECT_TRUE(koreanOnDisk) << "the waiting form ends once its own request has been served";
    std::vector<std::string> steps;
    for (auto& e : pftest::traced("download", mark)) {
        std::string ev = e["event"];
        if (ev == "start" || ev == "downloaded") steps.push_back(ev + " " + std::to_string(e["id"].get<int>()));
    }
    // If the requests overlapped, "start 102" would come before "downloaded 101".
    EXPECT_EQ(steps, (std::vector<std::string>{"start 101", "downloaded 101", "start 102", "downloaded 102"}));
    EXPECT_TRUE(eng::Files::exists(folder() / "102_KO.zip"));
}

TEST_F(DownloadTest, WithoutNetworkOrStorageNothingIsAskedAndTheReasonIsLocalized) {
    patch();
    KVPatcherModule::forceOffline = true;
    download(SystemLanguage::English);
    EXPECT_EQ(last().result, "failed");
    EXPECT_EQ(d()->GetDownloadFaildReason(), Localization::GetTermTranslation("network_not_connected"));
    // Without this, a missing term that translates to an empty text on both sides would pass the
    // comparison above.
    EXPECT_FALSE(d()->GetDownloadFaildReason().empty());

    KVPatcherModule::forceOffline = false;
    // The 4000 free bytes would hold the 2048-byte pack itself but not twice that, 4096, so the
    // refusal shows that more than the bare size is asked for.
    auto device = std::make_unique<plat::RecordingDevice>();
    device->freeBytesValue = 4000;  // under twice the pack's 2048 bytes
    plat::Facilities::install(std::move(device));
    download(SystemLanguage::English);
    EXPECT_EQ(last().result, "failed");
    EXPECT_EQ(d()->GetDownloadFaildReason(), Localization::GetTermTranslation("external_storage_exceed_for_download"));
    EXPECT_FALSE(d()->GetDownloadFaildReason().empty());
    // The count covers the offline attempt as well as this one: both were turned down before a
    // request for the pack went out.
    EXPECT_EQ(packRequests(), 0u);
    EXPECT_TRUE(filesIn(folder()).empty());
}

// The availability check on a folder laid out by hand (no server needed).
TEST_F(DownloadTest, TheCheckWantsAMarkerOfTheListedChecksumBesideANonEmptyFile) {
    auto rec = [](int id, const std::string& checksum) {
        return KVDLCInfo{id, 4, "EN", checksum, "http://127.0.0.1:1/v/video.mp4?v=2"};
    };
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // name, content
        bool needed;
        std::vector<std::string> left;
    };
    // For record 12 the wanted pair is "12_EN.mp4" and "12_EN_ab12_.bin". With a wrong marker, an
    // empty file or no file, the remains of 12 are cleared. The last case guards the id match:
    // "112_EN.mp4" ends in "12_EN.mp4", yet it neither counts as content 12 nor gets removed with
    // it.
    const Case cases[] = {
        {"current, and a killed download's temporary is cleared",
         {{"12_EN.mp4", "data"}, {"12_EN_ab12_.bin", ""}, {".12_EN.mp4.4242-0.part", "da"}},
         false,
         {"12_EN.mp4", "12_EN_ab12_.bin"}},
        {"older checksum", {{"12_EN.mp4", "data"}, {"12_EN_0ld1_.bin", ""}}, true, {}},
        {"empty file", {{"12_EN.mp4", ""}, {"12_EN_ab12_.bin", ""}}, true, {}},
        {"marker alone", {{"12_EN_ab12_.bin", ""}}, true, {}},
        {"nothing", {}, true, {}},
        {"112 is another content",
         {{"112_EN.mp4", "data"}, {"112_EN_ab12_.bin", ""}},
         true,
         {"112_EN.mp4", "112_EN_ab12_.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder());
        eng::Files::createFolders(folder());
        for (auto& [n, text] : c.files) ASSERT_TRUE(eng::Files::writeAtomic(folder() / n, text));
        d()->SettingDownloadInfo(std::vector<KVDLCInfo>{rec(12, "ab12")}, KVPatcherLocalFileManager::localFolderPath());
        // This call does the clearing, so the folder is listed after it.
        EXPECT_EQ(d()->IsDownloadRequestFile(12, SystemLanguage::English), c.needed);
        EXPECT_EQ(filesIn(folder()), c.left);
    }
}

TEST(DownloadNamesTest, OnlySafeTextsBecomeFileNames) {
    EXPECT_TRUE(dlc::validLanguage("EN"));
    EXPECT_TRUE(dlc::validLanguage("POR"));
    // Two or three capital letters pass: "E" is too short, "ENGL" too long and "en" in the wrong
    // case. Separators and spaces are refused because the text becomes part of a file name.
    for (const char* bad : {"", "E", "en", "ENGL", "../", "E/", "E N"}) EXPECT_FALSE(dlc::validLanguage(bad)) << bad;
    EXPECT_TRUE(dlc::validChecksum("ab12CD"));
    // Besides path characters, '_' is refused, as it separates the parts of a marker's name.
    for (const char* bad : {"", "../x", "a/b", "a_b", "a.b", "a b"}) EXPECT_FALSE(dlc::validChecksum(bad)) << bad;
    // The extension comes from the last path segment, without query or fragment: "video.mp4?v=2"
    // gives ".mp4" and "pack.webm#f.sh" gives ".webm". A dot in a folder ("a.b/c") or in the host
    // does not count. Anything unusable falls back to ".mp4", while an accepted extension keeps
    // its case, as in ".Ogg".
    const std::pair<const char*, const char*> exts[] = {
        {"http://h/v/video.mp4?v=2", ".mp4"},   {"http://h/a/pack.zip", ".zip"},   {"http://h/a.b/c", ".mp4"},
        {"http://h/a/pack.toolong", ".mp4"},    {"http://h/a/pack.s-h", ".mp4"},   {"http://h/a/pack?x=y.sh", ".mp4"},
        {"http://h/a/pack.webm#f.sh", ".webm"}, {"http://h.example.org", ".mp4"},  {"http://h?x/y.sh", ".mp4"},
        {"http://h/a/pack.", ".mp4"},           {"http://h/%2E%2E/x.Ogg", ".Ogg"},
    };
    for (auto& [url, ext] : exts) EXPECT_EQ(dlc::extensionOf(url), ext) << url;
    // Exactly 64 hexadecimal digits in either case: 63 is too short and 'g' is no such digit.
    EXPECT_TRUE(dlc::isSha256(std::string(64, 'A')));
    EXPECT_FALSE(dlc::isSha256(std::string(63, 'a')));
    EXPECT_FALSE(dlc::isSha256(std::string(64, 'g')));
}

// A record's size bounds its download as it streams to a partial file: a record without one is
// refused before any request, and an answer longer than the record says stops there, leaving no
// file behind (neither the content nor its partial one).
TEST_F(DownloadTest, TheListedSizeBoundsTheDownloadAsItStreams) {
    patch();
    auto records = *KVPatchDataContainer::lstDLCInfo();
    // The loop edits the record by position, so the first one has to be the pack that is
    // requested.
    ASSERT_EQ(records[0].nID, 101);
    // Size 0 must stop the download before a request; 100 is less than the pack really has, so one
    // request goes out and is cut short.
    for (std::uint64_t size : {std::uint64_t(0), std::uint64_t(100)}) {
        SCOPED_TRACE(size);
        auto changed = records;
        changed[0].fileSize = size;
        // The changed size goes to both the container and the downloader, so neither still holds
        // the true one.
        KVPatchDataContainer::lstDLCInfo(changed);
        d()->SettingDownloadInfo(changed, KVPatcherLocalFileManager::localFolderPath());
        size_t before = packRequests();
        download(SystemLanguage::English, 101);
        EXPECT_EQ(last().result, "failed");
        EXPECT_EQ(packRequests() - before, size == 0 ? 0u : 1u);
        EXPECT_TRUE(filesIn(folder()).empty());
    }
}

// A failed download says why, in the parent's language, and its "try again" runs the request anew.
TEST_F(DownloadTest, AFailedDownloadSaysWhyAndOffersToTryAgain) {
    patch();
    struct Case {
        const char* fault;  // of the content service; "offline": no network
        const char* term;
    } cases[] = {
        {"wrong_checksum", "dlc_failed_damaged"},
        {"404", "dlc_failed_unreachable"},
        {"offline", "network_not_connected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        bool offline = std::string(c.fault) == "offline";
        // "offline" is no fault of the service: it is played through `forceOffline`, and the
        // service stays healthy.
        content({{"fault", offline ? "none" : c.fault}});
        KVPatcherModule::forceOffline = offline;
        download(SystemLanguage::English, 101);
        ASSERT_EQ(last().result, "failed");
        ASSERT_EQ(plat::SystemDialog::openCount(), 1);
        EXPECT_EQ(plat::SystemDialog::topTitle(), Localization::GetTermTranslation("dlc_failed"));
        EXPECT_EQ(plat::SystemDialog::topMessage(), Localization::GetTermTranslation(c.term));

        // The cause is removed before the button is pressed, because pressing it starts the
        // request again.
        KVPatcherModule::forceOffline = false;
        content({{"fault", "none"}});
        ASSERT_TRUE(plat::SystemDialog::pressTop(true));  // try again
        // Being idle is not enough: until the retry begins, the downloader may still be idle with
        // the old failure as its last outcome. Waiting for both conditions avoids stopping there.
        ASSERT_TRUE(pftest::pumpUntil(
            *h, [&] { return !d()->isBusy() && last().result != "failed"; }, 20));
        EXPECT_EQ(last().result, "downloaded");
        EXPECT_EQ(plat::SystemDialog::openCount(), 0);
        // A copy left here would be current in the next case, which would then be skipped instead
        // of failing.
        for (auto& f : filesIn(folder())) eng::Files::remove(folder() / f);
    }
}

// The check and commit of a downloaded file wait on the worker pool. A downloader destroyed while
// that work is out is never resumed: nothing is recorded for the download, no file is committed
// behind its back, and the engine goes on (under the sanitizers, any touch of the freed
// downloader fails the test).
TEST_F(DownloadTest, ADownloaderDestroyedWhileItsCommitIsOutIsNeverResumed) {
    content({{"fault", "slow"}});
    patch();
    const uint64_t mark = eng::Trace::lastMark();
    d()->RunDownloadContents(SystemLanguage::English, 101);
    // Held once the request is out (the network probe before it needs a worker too).
    ASSERT_TRUE(pftest::pumpUntil(*h, [&] { return d()->currentProgress() > 0; }));
    pftest::HeldWorkers held;
    // Content is gathered under a partial name, so the final name appears only with the commit.
    // That makes the stage of the download visible from the folder.
    const fs::path partial = folder() / dlc::partialName("101_EN.zip");
    const auto size = pack(101)["size"].get<std::int64_t>();
    // The partial file at its full listed size means that the bytes have arrived while check and
    // commit are still to come.
    ASSERT_TRUE(pftest::pumpUntil(*h, [&] { return eng::Files::length(partial) == size; }));
    pftest::pumpUntil(
        *h, [] { return false; }, 0.3);  // the request ends; its commit queues
    // Looks for either final event since `mark`. It reads the trace rather than the downloader, so
    // it still works once that is destroyed.
    auto ended = [&] {
        for (auto& e : pftest::traced("download", mark))
            if (e["event"] == "downloaded" || e["event"] == "failed") return true;
        return false;
    };
    // These three establish the situation under test: transfer complete, no outcome recorded,
    // commit still waiting. Without them the test could pass on a download that had already ended
    // or never got this far.
    ASSERT_TRUE(d()->isBusy());
    ASSERT_FALSE(ended());
    ASSERT_EQ(eng::Files::length(partial), size) << "the commit waits behind the held workers";

    eng::SceneObject::destroy(d()->object());
    h->step();
    ASSERT_FALSE(KVContentsDownloader::HasInstance());
    // The workers are let go only after the downloader is gone, so the queued work meets a
    // destroyed owner. The frames that follow give a wrong resume time to show itself.
    held.release();
    pftest::pumpUntil(
        *h, [] { return false; }, 0.3);
    EXPECT_FALSE(ended());
    EXPECT_FALSE(eng::Files::exists(folder() / "101_EN.zip"));
    EXPECT_FALSE(eng::Files::exists(folder() / marker(101, "EN")));
}
