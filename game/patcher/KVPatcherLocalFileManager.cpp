/*
 * Gets the text of one JSON file into localFileText, from the network or from the stored copy, and
 * replaces that copy after a good fetch. The text is set only once it has passed isJsonObject, so
 * with one use per object an empty text means failure on either path. RunLocalFileUpdate does not
 * turn to the stored copy after a failed fetch; the caller chooses between it and ReadLocalFile
 * beforehand.
 */
#include "game/patcher/KVPatcherLocalFileManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "engine/net/WebRequest.h"
#include "game/host/KVApplication.h"
#include "game/telemetry/KVLogSender.h"

namespace Kestrova::Util::Patcher {

namespace {

void sendFetchFailed() {
    auto* app = KVApplication::Instance();
    if (!app) return;
    app->startRoutine(KVLogSender::SendEventLog("patcher_error", {{"msg", "onFileReceived:HTTPRequestCallNone"}}));
}

// With position 0, rfind can match only at the start, so this is a prefix test. It is
// case-sensitive, and an empty address fails it.
bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

std::filesystem::path KVPatcherLocalFileManager::localFolderPath() { return eng::DataFolder::path() / "my_app_data"; }

KVPatcherLocalFileManager::KVPatcherLocalFileManager(std::string url, std::filesystem::path localFile)
    : requestURL(std::move(url)), localFileInfo(std::move(localFile)) {}

bool KVPatcherLocalFileManager::isJsonObject(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    return !j.is_discarded() && j.is_object();
}

eng::Routine KVPatcherLocalFileManager::RunLocalFileUpdate() {
    co_await DownloadFileFromWeb();
    // downloaded_ keeps a failed fetch from overwriting the stored copy with an empty text. A
    // failed write is only logged, and the fetched text still serves this run.
    if (downloaded_ && !eng::Files::writeAtomic(localFileInfo, localFileText))
        eng::Log::warning("[LocalFile] could not store " + localFileInfo.string());
}

eng::Routine KVPatcherLocalFileManager::DownloadFileFromWeb() {
    downloaded_ = false;
    std::string error;
    if (!isWebAddress(requestURL)) {
        error = "not an http or https address: \"" + requestURL + "\"";
    } else {
        auto req = eng::WebRequest::get(requestURL);
        req->setTimeouts(connectSeconds, totalSeconds);
        req->setMaxBytes(kMaxFileBytes);
        req->send();
        while (!req->isDone()) co_await eng::wait::nextFrame();
        if (req->result() != eng::WebResult::Success) {
            error = req->error().empty() ? eng::webResultName(req->result()) : req->error();
        } else {
            std::string body = req->text();
            if (!isJsonObject(body)) {
                error = "the answer of " + requestURL + " is not a JSON object";
            } else {
                localFileText = std::move(body);
                downloaded_ = true;
            }
        }
    }
    if (!downloaded_) {
        sendFetchFailed();
        eng::Log::warning("[Exception] Network error while request version file - " + error);
    }
}

void KVPatcherLocalFileManager::ReadLocalFile() {
    const auto& path = localFileInfo;
    if (path.empty() || !eng::Files::exists(path)) {
        eng::Log::warning("[ReadLocalFile warning] File does not exist: " + path.string());
        return;
    }
    auto text = eng::Files::readText(path, kMaxFileBytes);
    if (!text) {
        eng::Log::error("[ReadLocalFile error]can't find file: " + path.string());
        return;
    }
    if (!isJsonObject(*text)) {
        auto aside = path;
        // Appends to the file name without a separator, so list_data.json becomes
        // list_data.json.corrupt in the same folder.
        aside += ".corrupt";
        std::error_code ec;
        // The error_code form does not throw when the rename fails; localFileText stays empty in
        // either case.
        std::filesystem::rename(path, aside, ec);
        eng::Log::warning("[ReadLocalFile warning] " + path.string() + " does not parse; set aside as " +
                          aside.string());
        return;
    }
    localFileText = std::move(*text);
}

}  // namespace Kestrova::Util::Patcher
