#pragma once
// The parents' play-time limit. Counts real seconds while the game is in front (focused and not
// paused) and nobody is on the parents' page or at the gate; the count starts at 0 with each run
// of the game and after each "more time".
//
// When the count reaches the limit:
//   | where the child is            | what happens                                               |
//   | a menu (no puzzle scene)      | the goodbye screen, at once                                |
//   | a puzzle scene                | "finishing": the puzzle may be played to its end; the      |
//   |                               | goodbye screen comes when its praise ends, when the scene  |
//   |                               | changes (home, next theme), or after kGraceSeconds at most |
// The goodbye screen (GoodbyeScreen) holds until a grown-up passes the parental gate from its
// long press; then the count starts again from 0 and the parents' page opens, so the limit can
// be changed or switched off there. With the limit off nothing of this happens.
#include <string>

#include "game/touch/SingletonComponent.h"

namespace game::parents {

class PlayTimeKeeper : public Kestrova::Util::SingletonComponent<PlayTimeKeeper> {
    ENG_COMPONENT(PlayTimeKeeper)
public:
    static constexpr const char* kFullTypeName = "game::parents.PlayTimeKeeper";
    // The longest a puzzle in progress may run on after the time is up, in seconds.
    static constexpr double kGraceSeconds = 5 * 60;

    enum class Phase { Playing, Finishing, Goodbye };
    Phase phase() const { return phase_; }
    double playedSeconds() const { return played_; }
    // Sets the count (tests and tools; the automation request "parents" uses it).
    void setPlayedSeconds(double seconds);
    // The scenes in which a puzzle is played (the rest are menus).
    static bool isPuzzleScene(const std::string& sceneName);

    // A grown-up passed the gate: the goodbye screen goes, the count restarts, the page opens.
    void MoreTime();

    void awake() override;
    void update() override;
    void onDestroy() override;
    void onApplicationFocus(bool focused) override { focused_ = focused; }
    void onApplicationPause(bool paused) override { paused_ = paused; }

private:
    void timeIsUp();
    void showGoodbye();
    Phase phase_ = Phase::Playing;
    double played_ = 0;
    double finishing_ = 0;
    bool focused_ = true;
    bool paused_ = false;
    int sceneHandler_ = 0;
    int finishedHandler_ = 0;
};

}  // namespace game::parents
