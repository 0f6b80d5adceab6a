#pragma once
// Scene loads behind the loading screen, the device back key (a second press within 2 s on the
// main menu quits) and the periodic release of unused resources. Process-wide, created on first
// use and kept across scene changes.
#include <string>

#include "game/touch/SingletonComponent.h"

namespace Kestrova::Util {

class KVSceneController : public SingletonComponent<KVSceneController> {
    ENG_COMPONENT(KVSceneController)
public:
    static constexpr const char* kFullTypeName = "Kestrova.Util.KVSceneController";

    static bool isLoading() { return _isLoading; }
    static void LoadingScene(const std::string& sceneName);
    static void LoadingGameScene(const std::string& contentsName);
    static void LoadingVideoScene(int index);
    static void LoadingVideoZoneScene();
    static void LoadingMainScene();
    static void OnBack();

    eng::Routine CorLoadingScene(std::string sceneName);

    eng::SceneObject* loadingObj = nullptr;

    void awake() override;
    void onDestroy() override;

    static inline bool _isLoading = false;

private:
    eng::Routine BackKeyRoutine();
    eng::Routine MemoryReleaseRoutine();
    static bool backReleased();
    void showLoading(bool show);
};

}  // namespace Kestrova::Util
