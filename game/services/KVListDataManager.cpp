/*
 * Builds resource folders, the save folder and preference keys by joining the current activity and
 * contents names. No result is cached: the names are read on each call, so changing them redirects
 * the next path or stored value at once. The preference writers save right after setting.
 */
#include "game/services/KVListDataManager.h"

#include "engine/data/Files.h"
#include "engine/data/Preferences.h"

namespace Kestrova::Util {

std::string KVListDataManager::GetResourceCommonBasePath(const std::string& t) { return "_common/" + t + "/"; }

std::string KVListDataManager::GetActivityResourceCommonBasePath(const std::string& t) {
    return "gamescenes/" + activityName + "/_common/" + t + "/";
}

std::string KVListDataManager::GetResourcePath(const std::string& t) {
    return "gamescenes/" + activityName + "/" + t + "/";
}

// With activity "games", contents "bubbletap" and type "images" this gives
// "gamescenes/games/bubbletap/images/"; the closing slash lets a caller append a name directly.
std::string KVListDataManager::GetResourceContentsPath(const std::string& t) {
    return "gamescenes/" + activityName + "/" + contentsName + "/" + t + "/";
}

std::string KVListDataManager::GetCommonPopupPath(const std::string& t) { return "_common/_ui/popup/" + t + "/"; }

std::filesystem::path KVListDataManager::GetLocalSavePath() {
    // The patcher's local folder is "my_app_data" in the data folder.
    return eng::DataFolder::path() / "my_app_data" / ("SaveData/" + activityName + "/" + contentsName + "/");
}

// The same names give "games_bubbletap_index", so the index and the first-run flag are kept per
// activity and contents.
std::string KVListDataManager::key(const char* suffix) { return activityName + "_" + contentsName + suffix; }

int KVListDataManager::nContentsIndex() { return eng::Preferences::shared().getInt(key("_index"), 0); }

void KVListDataManager::nContentsIndex(int value) {
    eng::Preferences::shared().setInt(key("_index"), value);
    eng::Preferences::shared().save();
}

// A missing entry reads as 0 and so counts as a first run until SetGameFirstRun stores 1.
bool KVListDataManager::IsGameFirstRun() { return eng::Preferences::shared().getInt(key("_firstrun"), 0) == 0; }

void KVListDataManager::SetGameFirstRun() {
    eng::Preferences::shared().setInt(key("_firstrun"), 1);
    eng::Preferences::shared().save();
}

}  // namespace Kestrova::Util
