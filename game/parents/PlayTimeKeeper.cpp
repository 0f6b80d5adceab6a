/*
 * Counts the time played against the parents' limit and ends the session with the goodbye screen.
 * The phase runs from Playing to Goodbye, by way of Finishing when a puzzle is open, and MoreTime
 * starts it again. Finishing ends with the puzzle, with the next scene load or after
 * kGraceSeconds, whichever is first.
 */
#include "game/parents/PlayTimeKeeper.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "game/base/ParentSettings.h"
#include "game/games/common/PuzzleEnding.h"
#include "game/parents/GoodbyeScreen.h"
#include "game/parents/ParentsPage.h"
#include "game/touch/KVBaseFramework.h"
#include "platform/ParentalGate.h"

namespace game::parents {

ENG_REGISTER_COMPONENT(PlayTimeKeeper);

bool PlayTimeKeeper::isPuzzleScene(const std::string& sceneName) {
    for (const char* s :
         {"GameScene", "GetDirectionPuzzleScene", "HideNSeekScene", "ObjectPuzzleScene", "StickerPuzzleScene"})
        if (sceneName == s) return true;
    return false;
}

void PlayTimeKeeper::awake() {
    Kestrova::Util::SingletonComponent<PlayTimeKeeper>::awake();
    finishedHandler_ = PuzzleEnding::onFinished.add([] {
        if (HasInstance() && Instance()->phase_ == Phase::Finishing) Instance()->showGoodbye();
    });
    sceneHandler_ = eng::SceneManager::addSceneLoadedHandler([this](const std::string&) {
        if (phase_ == Phase::Finishing) showGoodbye();
    });
}

void PlayTimeKeeper::onDestroy() {
    // The scene handler holds this object's pointer, so it must not outlive it.
    eng::SceneManager::removeSceneLoadedHandler(sceneHandler_);
    PuzzleEnding::onFinished.remove(finishedHandler_);
    Kestrova::Util::SingletonComponent<PlayTimeKeeper>::onDestroy();
}

// Negative values and NaN both become 0, since neither is greater than 0.
void PlayTimeKeeper::setPlayedSeconds(double seconds) { played_ = seconds > 0 ? seconds : 0; }

void PlayTimeKeeper::update() {
    const int minutes = ParentSettings::playMinutes();
    if (minutes == 0) {
        // Switching the limit off calls off a pending goodbye, but does not close one already
        // shown.
        if (phase_ == Phase::Finishing) phase_ = Phase::Playing;
        return;
    }
    if (phase_ == Phase::Goodbye) return;
    const bool watching = focused_ && !paused_ && !ParentsPage::IsOpen() && !plat::ParentalGate::isOpen();
    if (!watching) return;
    // Unscaled time, so slowing or stopping the game's clock does not stretch the limit.
    const double dt = eng::Time::unscaledDeltaTime();
    played_ += dt;
    // Compared with the setting of this moment: after 900 seconds, lowering 30 minutes to 10 (600
    // seconds) ends play at the next counted frame.
    if (phase_ == Phase::Playing && played_ >= minutes * 60.0) timeIsUp();
    if (phase_ == Phase::Finishing) {
        finishing_ += dt;
        if (finishing_ >= kGraceSeconds) showGoodbye();
    }
}

void PlayTimeKeeper::timeIsUp() {
    const std::string scene = eng::SceneManager::activeSceneName();
    if (!isPuzzleScene(scene)) {
        showGoodbye();
        return;
    }
    eng::Log::info("Play time is up; the puzzle in " + scene + " may finish first");
    phase_ = Phase::Finishing;
    finishing_ = 0;
}

void PlayTimeKeeper::showGoodbye() {
    // Several paths lead here, so repeats are dropped.
    if (phase_ == Phase::Goodbye) return;
    eng::Log::info("Play time is up: goodbye screen");
    phase_ = Phase::Goodbye;
    GoodbyeScreen::Show();
}

void PlayTimeKeeper::MoreTime() {
    eng::Log::info("More play time given");
    played_ = 0;
    finishing_ = 0;
    phase_ = Phase::Playing;
    if (auto* g = GoodbyeScreen::Current()) g->Hide();
    // The goodbye screen's ban goes with it; the page keeps its own while open and then lifts it.
    Kestrova::Util::KVBaseFramework::isTouchBen = false;
    ParentsPage::Open();
}

}  // namespace game::parents
