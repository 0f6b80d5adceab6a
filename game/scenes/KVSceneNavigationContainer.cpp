/*
 * Records a scene index twice, in a process-wide map and in the preferences, which are saved on
 * each call.
 */
#include "game/scenes/KVSceneNavigationContainer.h"

#include "engine/data/Preferences.h"

namespace Kestrova::Util {

std::map<std::string, int>& KVSceneNavigationContainer::dicContentsIndex() {
    static std::map<std::string, int> map;
    return map;
}

void KVSceneNavigationContainer::Excute(const std::string& contentsID, int sceneIndex) {
    dicContentsIndex()[contentsID] = sceneIndex;
    // Identifier "abc" with index 3 stores 3 under "SceneIndex_abc".
    eng::Preferences::shared().setInt("SceneIndex_" + contentsID, sceneIndex);
    eng::Preferences::shared().save();
}

}  // namespace Kestrova::Util
