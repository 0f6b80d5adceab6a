/*
 * Holds the two current names as static strings and declares the functions that derive paths and
 * keys from them. There is no state per instance: the names apply to the whole program and must be
 * set before a path or key built from them is asked for.
 */
#pragma once
// Which activity and contents the user is in, and the resource folders, save folder and
// per-contents preference keys derived from them. Main thread only.
#include <filesystem>
#include <string>

namespace Kestrova::Util {

// Once assigned to contentsName, such a string becomes part of folder names and preference keys;
// changing its text would leave values stored under the old key unread.
struct ContentsNames {
    static constexpr const char* BUBBLETAP = "bubbletap";
    static constexpr const char* COLORING = "coloring";
    static constexpr const char* CARDFLIP = "cardflip";
    static constexpr const char* MUSICTAP = "musictap";
    static constexpr const char* RUNNING = "running";
    static constexpr const char* BREAD = "bread";
};

struct ActivityNames {
    static constexpr const char* MAIN = "mainscene";
    static constexpr const char* GAMES = "games";
    static constexpr const char* VIDEO = "video";
    static constexpr const char* CAMERA = "camera";
};

// The value, not the constant's name, is the folder: SOUND stands for "sounds".
struct ResourceTypes {
    static constexpr const char* IMAGES = "images";
    static constexpr const char* SOUND = "sounds";
    static constexpr const char* PREFABS = "prefabs";
};

class KVListDataManager {
public:
    // Both start empty and are not checked: while they are unset, a contents path reads
    // "gamescenes///images/".
    static inline std::string activityName;
    static inline std::string contentsName;

    static std::string GetResourceCommonBasePath(const std::string& resourceType);
    static std::string GetActivityResourceCommonBasePath(const std::string& resourceType);
    static std::string GetResourcePath(const std::string& resourceType);
    static std::string GetResourceContentsPath(const std::string& resourceType);
    static std::string GetCommonPopupPath(const std::string& resourceType);
    // <data folder>/my_app_data/SaveData/<activity>/<contents>/
    static std::filesystem::path GetLocalSavePath();

    // 0 when nothing was stored for the current names.
    static int nContentsIndex();
    static void nContentsIndex(int value);
    static bool IsGameFirstRun();
    static void SetGameFirstRun();

private:
    static std::string key(const char* suffix);
};

}  // namespace Kestrova::Util
