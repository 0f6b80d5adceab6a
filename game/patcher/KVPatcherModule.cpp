/*
 * Runs the start-up patch sequence: probe the network, obtain the version text, then hand it to
 * the parser. The probe's answer sits in static state, and RunPatch reads it twice, first to
 * decide whether there is anything to start from and then to choose between fetching and reading
 * the stored copy. The probe must therefore have finished before either question is asked.
 */
#include "game/patcher/KVPatcherModule.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "engine/net/Dns.h"
#include "game/app/KVApplication.h"
#include "game/patcher/KVPatcherDataParsor.h"
#include "game/patcher/KVPatcherLocalFileManager.h"
#include "game/patcher/KVProjectAppSettings.h"
#include "game/services/KVNativePopupController.h"
#include "game/telemetry/KVLogSender.h"

namespace Kestrova::Util::Patcher {

namespace {

// Shared by the worker thread and the waiting routine; the worker may outlive the wait.
struct ProbeState {
    std::atomic<bool> done{false};
    std::atomic<bool> ok{false};
    std::string firstAddress;  // written before done
};

}  // namespace

eng::Routine KVPatcherModule::ProbeNetwork() {
    // Cleared first, so the early returns below, and a caller asking while the lookup is still
    // running, read as offline.
    lastProbe_ = false;
    if (forceOffline) co_return;
    auto state = std::make_shared<ProbeState>();
    // The thread holds its own copy of the host and a share of the state, because it is detached
    // and can still be running after a timeout has ended this routine.
    std::thread([state, host = probeHost] {
        eng::DnsResult r = eng::Dns::lookup(host);
        if (r.ok() && !r.addresses.empty()) {
            state->firstAddress = r.addresses.front();
            state->ok = true;
        }
        // Set last: a waiter that sees done can then read ok and firstAddress without a lock.
        state->done = true;
    }).detach();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(probeWaitSeconds);
    ProbeState* s = state.get();
    while (!s->done && std::chrono::steady_clock::now() < deadline) co_await eng::wait::nextFrame();
    if (!s->done) {
        eng::Log::warning("[Patcher] the lookup of " + probeHost + " did not answer in time; offline");
        co_return;
    }
    if (!s->ok) co_return;
    eng::Ping::start(s->firstAddress);  // its outcome is not needed
    lastProbe_ = true;
}

bool KVPatcherModule::IsEnableInternet() { return !forceOffline && GetNetworkState(); }

bool KVPatcherModule::CheckVersionFileWhenFirstOpen(const std::string& versionFileInfo) {
    return IsEnableInternet() || eng::Files::exists(versionFileInfo);
}

eng::Routine KVPatcherModule::RunPatch() {
    auto folder = KVPatcherLocalFileManager::localFolderPath();
    eng::Files::createFolders(folder);
    std::string url = EngineEditor::KVSettingAppInfomation::GetPatcherUrl();
    auto versionFile = folder / KVPatcherLocalFileManager::versionFileName;

    co_await ProbeNetwork();
    if (!CheckVersionFileWhenFirstOpen(versionFile.string())) {
        if (auto* app = KVApplication::Instance())
            app->startRoutine(KVLogSender::SendEventLog("patcher_error", {{"msg", "first_connection_failed"}}));
        // Control continues past the popup: offline and with no stored file, ReadLocalFile finds
        // nothing and strVersionFileText ends up empty.
        KVNativePopupController::ShowPopupNormal(
            "", "fatal_failed_to_connect_to_server",
            [] {
                if (auto* e = eng::Engine::instance()) e->quit(0);
            },
            nullptr);
    }
    KVPatcherLocalFileManager manager(url, versionFile);
    // The probe just answered; a second lookup in the same frame would tell nothing new.
    if (IsEnableInternet())
        co_await manager.RunLocalFileUpdate();
    else
        manager.ReadLocalFile();
    strVersionFileText = manager.localFileText;
}

// The parser runs even when RunPatch obtained nothing, and then gets an empty text.
eng::Routine KVPatcherModule::KVPatchInit() {
    co_await RunPatch();
    KVPatcherDataParsor parsor;
    co_await parsor.ParsingPathcerDataFromText(strVersionFileText);
}

void KVPatcherModule::resetForTests() {
    strVersionFileText.clear();
    probeHost = "localhost";
    probeWaitSeconds = 3.0;
    forceOffline = false;
    lastProbe_ = false;
}

}  // namespace Kestrova::Util::Patcher
