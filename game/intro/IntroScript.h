#pragma once
// The app's first scene: plays the intro video once per launch, full screen, while the next scene
// loads in the background with its activation held back; then asks once per install for the
// consent to the terms and the privacy policy (PolicyPopup), and then lets the loaded scene in.
// Placed in the intro scene on one object together with an eng::VideoPlayer.
//
// The video is "Intro/Videos/" + ("Landscape/1560x720" | "Portrait/720x1560"), the folder and
// the name following the screen's shape (a square counts as portrait), loaded in the device's
// language (Japanese plays the English one), falling back to English, then the plain path.
//
// Frame by frame, from start():
//   skipIntro          the next scene is loaded at once; no video, no consent
//   no video found     logged; no video, but the consent is still asked before the next scene
//   preparing          at most prepareSeconds (real time); a video that never gets ready counts
//                      as finished
//   playing            until it ends, at most its length + playSlackSeconds
//   finished           the camera turns sky blue, the player stops
//   consent            only while "policy_agree" is 0: the popup stays until confirmed
//   waiting            for the background load (progress 0.9), then the scene is activated; a
//                      background load that failed falls back to loading the scene at once
// Main thread only.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace eng {
class VideoClip;
class VideoPlayer;
struct AsyncSceneLoad;
}  // namespace eng

namespace Kestrova::Util {

class IntroScript : public eng::Component {
    ENG_COMPONENT(IntroScript)
public:
    static constexpr const char* kFullTypeName = "Kestrova.Util.IntroScript";

    enum class LanguageUsage : int { UseDefaltLanguage = 0, UseSystemLanguage = 1 };
    enum class Language : int { Korean = 23, English = 10, Japanese = 22, Chinese = 6 };

    bool skipIntro = false;
    LanguageUsage languageUsage = LanguageUsage::UseSystemLanguage;
    Language defaltLanguage = Language::English;
    std::string nextSceneName = "SplashScene";
    std::shared_ptr<eng::AsyncSceneLoad> sceneAsync;

    static constexpr const char* Video_root = "Intro/Videos/";
    static constexpr const char* landscape_folder = "Landscape/";
    static constexpr const char* portrait_folder = "Portrait/";
    static constexpr const char* introName = "1560x720";
    static constexpr const char* introNamePortrait = "720x1560";
    static constexpr const char* kPolicyAgreeKey = "policy_agree";

    bool isLandscape = false;
    std::shared_ptr<eng::VideoClip> introClip;
    eng::Weak<eng::VideoPlayer> videoPlayer;
    bool isWaitPolicyAgree = true;

    // Limits that keep a broken video from holding the start (tests shorten them).
    static inline double prepareSeconds = 4.0;
    static inline double playSlackSeconds = 2.0;

    void reflect(eng::Fields& f) override;
    // A consent still to be asked shuts the consent gate before anything of the run is sent.
    void awake() override;
    void start() override;

    std::string GetVideoPath();
    bool CheckScreenOrientation() const;

private:
    void InitVideo();
    eng::Routine PlayVideo();
    eng::Routine AskPolicyAndGo();
    void LoadNextSceneAsync();
    eng::Routine GoLoadedScene();
    void GoNextSceneImmediately();
};

}  // namespace Kestrova::Util
