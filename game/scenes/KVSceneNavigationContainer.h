#pragma once
// A remembered map from a content identifier to a scene index, mirrored into the preferences
// store under "SceneIndex_" + identifier.
#include <map>
#include <string>

namespace Kestrova::Util {

class KVSceneNavigationContainer {
public:
    static std::map<std::string, int>& dicContentsIndex();
    static void Excute(const std::string& contentsID, int sceneIndex);
};

}  // namespace Kestrova::Util
