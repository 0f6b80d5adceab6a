#pragma once
// Scenes by name: assets/Scenes/<name>.json in the resource roots (resource path "Scenes/<name>").
//
// loadScene(name): takes effect at the end of the current frame: every object not kept across
// scene changes is destroyed, the new scene's objects are created, awake and enabled; their start()
// runs in the next frame's update phase.
// loadSceneAsync(name): prepares the scene over the following frames (reading, parsing, preloading
// its pictures); progress rises to 0.9 and stays there while allowSceneActivation is false; once
// allowed, the switch happens at the end of that frame, progress becomes 1 and isDone true.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace eng {

class Resource;

struct AsyncSceneLoad {
    std::string sceneName;
    float progress = 0;
    bool allowSceneActivation = true;
    bool isDone = false;
    bool failed = false;
    // Internal
    int stage = 0;
    Json data;
    std::vector<std::shared_ptr<Resource>> preloaded;
    std::vector<std::string> toPreload;
};

class SceneManager {
public:
    static void loadScene(const std::string& name);
    static std::shared_ptr<AsyncSceneLoad> loadSceneAsync(const std::string& name);
    static std::string activeSceneName();
    static bool sceneExists(const std::string& name);
    // Called after each switch with the new scene's name.
    static int addSceneLoadedHandler(std::function<void(const std::string&)> handler);
    static void removeSceneLoadedHandler(int id);

    // Engine only.
    static void tickAsync();  // update phase of each frame
    // True while a background load prepares or a switch waits for the end of the frame: the window
    // loop keeps its pace meanwhile.
    static bool busy();
    static void endOfFrame();                      // applies a pending switch
    static bool loadNow(const std::string& name);  // immediate switch (start-up, tests)
    static void reset();
};

}  // namespace eng
