#pragma once
// The title: the cover picture in the device's language and the title music while the patch
// routine runs; once it has ended and 3 more seconds have passed, the permission notice step (a
// first run) or the main menu. The screen is kept awake for as long as the game runs.
#include <memory>

#include "engine/core/Routine.h"
#include "game/touch/SingletonComponent.h"

namespace eng {
class AudioClip;
class Image;
}  // namespace eng

class TitleScene : public Kestrova::Util::SingletonComponent<TitleScene> {
    ENG_COMPONENT(TitleScene)
public:
    static constexpr const char* kFullTypeName = "TitleScene";
    static constexpr const char* kPermissionNoticeKey = "permissionNotice";
    // The pause between the end of patching and the next step (tests shorten it).
    static inline double titleSeconds = 3.0;
    // At most this many frames are waited for the platform layer before patching.
    static constexpr int kPlatformWaitFrames = 30;

    std::shared_ptr<eng::AudioClip> bgmClip;
    eng::Image* coverImage = nullptr;

    void reflect(eng::Fields& f) override;
    void start() override;
    void TitleInit();
    static void TitleSceneNextStep();

private:
    eng::Routine corInit();
    eng::Routine corTitleInit();
};
