/*
 * Keeps the user's permission answers on a desktop in a small JSON file in the data folder, which
 * maps each permission name to "granted" or "denied". A check turns the stored word into a state.
 * A request shows a system dialog unless the file already says granted, and the answer is written
 * before the caller hears it. Settings changes go into the same file without a prompt. Nothing is
 * cached: each call reads the file again, so a change counts from the next check on.
 */
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/data/Files.h"
#include "platform/Device.h"
#include "platform/internal/DesktopServices.h"

namespace plat::internal {

namespace {

std::filesystem::path answersFile() { return eng::DataFolder::path() / DesktopPermissions::kFileName; }

// Parsing runs with exceptions off, so malformed text gives a discarded value that fails
// is_object() and ends as an empty object, like an array or a number would.
nlohmann::json readAnswers() {
    auto text = eng::Files::readText(answersFile());
    if (!text) return nlohmann::json::object();
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) {
        eng::Log::warning(answersFile().string() + " is not a JSON object; permissions read as never asked");
        return nlohmann::json::object();
    }
    return j;
}

// Reads the whole object and writes it back, so the answers for other permissions survive. An
// empty state erases the entry, which check() then reports as ShouldAsk.
void writeAnswer(const std::string& permission, const std::string& state) {
    nlohmann::json j = readAnswers();
    if (state.empty())
        j.erase(permission);
    else
        j[permission] = state;
    eng::Files::writeAtomic(answersFile(), j.dump(2));
}

// What the prompt asks for, in the device's language.
struct PromptTexts {
    const char* lang;
    const char* ask;  // "{0}" is the thing
    const char* allow;
    const char* deny;
    const char* camera;
    const char* mic;
    const char* storage;
};
// The first row also serves languages that have no row here, so English has to stay first.
const PromptTexts kPrompts[] = {
    {"en", "Allow Puzzle Parade to use {0}?", "Allow", "Don't allow", "the camera", "the microphone",
     "files on this computer"},
    {"ko", "Puzzle Parade에서 {0} 사용을 허용할까요?", "허용", "허용 안함", "카메라", "마이크", "이 컴퓨터의 파일"},
    {"ja", "Puzzle Parade に{0}の使用を許可しますか？", "許可", "許可しない", "カメラ", "マイク",
     "このコンピューターのファイル"},
    {"zh", "允许 Puzzle Parade 使用{0}吗？", "允许", "不允许", "相机", "麦克风", "此电脑上的文件"},
    {"es", "¿Permitir que Puzzle Parade use {0}?", "Permitir", "No permitir", "la cámara", "el micrófono",
     "los archivos de este equipo"},
    {"pt", "Permitir que o Puzzle Parade use {0}?", "Permitir", "Não permitir", "a câmera", "o microfone",
     "os arquivos deste computador"},
};

const PromptTexts& promptTexts() {
    std::string lang = Device::languageCode();
    for (auto& p : kPrompts)
        if (lang == p.lang) return p;
    return kPrompts[0];
}

// Matches part of the name, so "android.permission.CAMERA" gives the camera text. A name that
// matches nothing is shown as it is.
std::string thing(const PromptTexts& t, const std::string& permission) {
    if (permission.find("CAMERA") != std::string::npos) return t.camera;
    if (permission.find("AUDIO") != std::string::npos) return t.mic;
    if (permission.find("STORAGE") != std::string::npos) return t.storage;
    return permission;
}

}  // namespace

SystemPermission DesktopPermissions::check(const std::string& permission) {
    nlohmann::json j = readAnswers();
    auto it = j.find(permission);
    if (it == j.end() || !it->is_string()) return SystemPermission::ShouldAsk;
    if (*it == "granted") return SystemPermission::Granted;
    if (*it == "denied") return SystemPermission::Denied;
    return SystemPermission::ShouldAsk;
}

// Only a stored grant skips the prompt; after a denial the user is asked again.
void DesktopPermissions::request(const std::string& permission, std::function<void(SystemPermission)> answered) {
    if (permission.empty()) {
        // Nothing to ask for: the system answers at once, as for a permission it does not know.
        if (answered) answered(SystemPermission::Denied);
        return;
    }
    if (check(permission) == SystemPermission::Granted) {
        if (answered) answered(SystemPermission::Granted);
        return;
    }
    const PromptTexts& t = promptTexts();
    std::string ask = t.ask;
    // The 3 is the length of "{0}": in the English row "use {0}?" becomes "use the camera?".
    if (auto at = ask.find("{0}"); at != std::string::npos) ask.replace(at, 3, thing(t, permission));
    DialogRequest r;
    r.title = ask;
    r.message = "";
    r.okText = t.allow;
    r.cancelText = t.deny;
    r.hasCancel = true;
    // Captures copies, because the answer comes after this method has returned. The answer is
    // stored first, so a check() made inside the callback already sees it.
    r.answered = [permission, answered](bool ok) {
        writeAnswer(permission, ok ? "granted" : "denied");
        eng::Trace::record("permission", {{"permission", permission}, {"state", ok ? "granted" : "denied"}});
        if (answered) answered(ok ? SystemPermission::Granted : SystemPermission::Denied);
    };
    showSystemDialog("permission", std::move(r));
}

bool DesktopPermissions::setState(const std::string& permission, const std::string& state) {
    if (permission.empty() || (state != "granted" && state != "denied" && state != "revoked")) return false;
    // "revoked" is never stored: it becomes the empty state that erases the entry, while the trace
    // keeps the word.
    writeAnswer(permission, state == "revoked" ? "" : state);
    eng::Trace::record("permission", {{"permission", permission}, {"state", state}});
    return true;
}

}  // namespace plat::internal
