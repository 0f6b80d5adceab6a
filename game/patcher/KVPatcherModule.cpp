/*
 * Finds out whether the network can be used, obtains the version text and hands it to
 * KVPatcherDataParsor. KVPatchInit runs RunPatch to its end before parsing, because the text
 * passes between them in strVersionFileText. The probe leaves its answer in lastProbe_, so
 * ProbeNetwork has to be awaited before IsEnableInternet() is asked. The blocking lookup and
 * connection run on a worker, while the routines alone touch the shared state.
 */
#include "game/patcher/KVPatcherModule.h"

#include <chrono>
#include <memory>
#include <utility>

#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Work.h"
#include "engine/data/Files.h"
#include "engine/net/Dns.h"
#include "engine/net/NetworkThread.h"
#include "game/host/KVApplication.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/patcher/KVPatcherDataParsor.h"
#include "game/patcher/KVPatcherLocalFileManager.h"
#include "game/services/KVNativePopupController.h"
#include "game/telemetry/KVLogSender.h"

namespace Kestrova::Util::Patcher {

namespace {

// The probe's answer, written by the routine that awaits the work and read by the one that asks;
// main thread only.
struct ProbeAnswer {
    // Kept apart from ok, since a false ok alone could mean a failed probe or one still running.
    bool done = false;
    bool ok = false;
};

// Blocks: the worker's half of the probe.
bool reaches(const std::string& host, int port, int limitMs) {
    eng::DnsResult r = eng::Dns::lookup(host);
    if (!r.ok()) return false;
    // Addresses are tried in turn and the limit holds for each: three that use up 1500 ms take
    // 4500 ms, past the default wait of 3 seconds.
    for (auto& address : r.addresses)
        if (eng::Dns::connects(address, port, limitMs)) return true;
    return false;
}

// Runs the probe on the engine's worker pool. A routine of its own, so the one that asks can give
// up at its deadline: stopping this one drops an answer that comes later.
eng::Routine awaitProbe(std::string host, int port, int limitMs, std::shared_ptr<ProbeAnswer> answer) {
    // Holds copies and not the answer, so the worker never writes the shared state; the result is
    // stored after the co_await, back in the routine.
    auto probe = [host, port, limitMs] { return reaches(host, port, limitMs); };
    const bool ok = co_await eng::wait::work(probe);
    answer->ok = ok;
    answer->done = true;
}

// The host and port of an http(s) address ("" when it has none).
std::pair<std::string, int> hostAndPort(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return {"", 0};
    int port = url.compare(0, scheme, "https") == 0 ? 443 : 80;
    std::string authority = url.substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // Drops the user part: u@host:8443 becomes host:8443, which ends as host and port 8443.
    if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    std::string host = authority, portText;
    if (!host.empty() && host[0] == '[') {
        auto close = host.find(']');
        if (close == std::string::npos) return {"", 0};
        // Colons inside the brackets belong to the host, so a port is looked for only after the
        // closing one. With nothing behind it, close + 1 equals the length, which compare()
        // allows.
        portText = host.compare(close + 1, 1, ":") == 0 ? host.substr(close + 2) : "";
        host = host.substr(1, close - 1);
    } else if (auto colon = host.find(':'); colon != std::string::npos) {
        portText = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (!portText.empty()) {
        // Five digits at most keep stoi within int. An empty port text, as in "host:", does not
        // get here and keeps the scheme's 443 or 80.
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos) return {"", 0};
        port = std::stoi(portText);
    }
    return {host, port};
}

}  // namespace

eng::Routine KVPatcherModule::ProbeNetwork() {
    // Cleared first, so each early return below counts as offline.
    lastProbe_ = false;
    if (forceOffline) co_return;
    // Plain variables, not a structured binding: the probe's lambda captures them.
    const auto target = hostAndPort(EngineEditor::KVSettingAppInfomation::GetPatcherUrl());
    std::string host = target.first;
    const int port = target.second;
    if (!probeHost.empty()) host = probeHost;
    if (host.empty()) {
        eng::Log::warning("[Patcher] the version service's address names no host; offline");
        co_return;
    }
    auto answer = std::make_shared<ProbeAnswer>();
    const eng::RoutineHandle probe =
        eng::RoutineScheduler::current()->start(nullptr, awaitProbe(host, port, probeConnectMs, answer));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(probeWaitSeconds);
    const ProbeAnswer* a = answer.get();
    while (!a->done && std::chrono::steady_clock::now() < deadline) co_await eng::wait::nextFrame();
    // Tests done and not the clock, so an answer that arrives in the frame that passes the
    // deadline still counts.
    if (!a->done) {
        if (auto* routines = eng::RoutineScheduler::current()) routines->stop(probe);
        eng::Log::warning("[Patcher] " + host + " did not answer in time; offline");
        co_return;
    }
    if (!a->ok) eng::Log::info("[Patcher] " + host + ":" + std::to_string(port) + " cannot be reached; offline");
    lastProbe_ = a->ok;
}

// forceOffline is tested here as well as in the probe, so switching it on after a good probe takes
// effect at once.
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
        KVNativePopupController::ShowPopupNormal(
            "", "fatal_failed_to_connect_to_server",
            [] {
                if (auto* e = eng::Frame::current()) e->quit(0);
            },
            nullptr);
    }
    KVPatcherLocalFileManager manager(url, versionFile);
    // The probe just answered; a second lookup in the same frame would tell nothing new.
    if (IsEnableInternet())
        co_await manager.RunLocalFileUpdate();
    else
        manager.ReadLocalFile();
    // Empty when nothing usable was obtained, the failed first start included; ParseVersionFile
    // then returns false at its first test.
    strVersionFileText = manager.localFileText;
}

eng::Routine KVPatcherModule::KVPatchInit() {
    co_await RunPatch();
    KVPatcherDataParsor parsor;
    co_await parsor.ParsingPathcerDataFromText(strVersionFileText);
}

void KVPatcherModule::SetOffline(bool offline) {
    forceOffline = offline;
    eng::NetworkThread::setOffline(offline);
}

void KVPatcherModule::resetForTests() {
    strVersionFileText.clear();
    probeHost.clear();
    // This value and the next repeat the initial ones in the header and have to change with them.
    probeWaitSeconds = 3.0;
    probeConnectMs = 1500;
    SetOffline(false);
    lastProbe_ = false;
}

}  // namespace Kestrova::Util::Patcher
