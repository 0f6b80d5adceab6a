#pragma once
// The road-finding game of the scene "GetDirectionPuzzleScene": builds the theme's road map,
// plays its music, judges the drops the tiles report, and after the third correct drop plays the
// characters' ending, the praise, and reloads the scene with the next theme.
//
// Themes (GameData::findRoadPuzzleIdx):
//   | value | game index | theme name | music                                 | ending sound  |
//   | "1"   | 0          | "ocean"    | Sounds/Update/findroad/bgm_ocean      | endingOcean   |
//   | "2"   | 1          | "school"   | Sounds/Update/findroad/bgm_school     | endingTown    |
//   | "3"   | 2          | "space"    | Sounds/Update/findroad/bgm_space      | endingSpace   |
// Any other value plays theme "1" (logged once, see ThemeGuard).
//
// Game end, from the last correct drop:
//   | time       | 0                 | 0.2 s        | main character's ending done   | +1.5 s | +3 s       |
//   | what       | "Ending" triggers | ending sound | (at most PuzzleEnding's wait)  | praise | next theme |
//
// Scene wiring: homeBtn (a Button) is bound when the manager wakes (through the kit: the button
// sound, then the theme menu "SubGetDirectionPuzzleScene" at once); the characters are found in
// the board by their tags "PPO" and "GrandFather" (the second may be missing).
//
// The tiles report to the manager as their kit::Game: a pick plays the pick sound and opens the
// tile's answer area, a right drop counts, a wrong one plays "wrong", a tap nothing; every drop
// closes the areas again.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/games/common/Pieces.h"

namespace eng {
class Animator;
class AudioClip;
class AudioSource;
class Button;
class Template;
}  // namespace eng

class GetDirectionPuzzleGameManager : public eng::Component, public kit::Game {
    ENG_COMPONENT(GetDirectionPuzzleGameManager)
public:
    using Clip = std::shared_ptr<eng::AudioClip>;
    static constexpr int kThemes = 3;

    static inline GetDirectionPuzzleGameManager* Instance = nullptr;

    eng::SceneObject* findingRoadObj = nullptr;
    int correctCnt = 0;
    eng::Animator* animPPO = nullptr;
    eng::Animator* animgrandFather = nullptr;
    Clip rightClip, wrongClip, dropClip;
    Clip bgmClip;
    eng::SceneObject* praiseObj = nullptr;
    Clip endingTown, endingOcean, endingSpace;
    Clip fxEnding;
    std::shared_ptr<eng::Template> particleObj;
    Clip moverClip;
    Clip puzzleClip;
    eng::AudioSource* m_endingSource = nullptr;
    int m_gameIndex = 0;
    std::vector<std::string> m_lstTypeNames = {"ocean", "school", "space"};

    eng::Button* homeBtn = nullptr;

    void reflect(eng::Fields& f) override;
    void awake() override;
    void start() override;
    void onDestroy() override;

    void DoCorrect(eng::SceneObject* tilePuzzle);
    void DoWrong();
    void DeActivateShadow(eng::SceneObject* tp);
    void TouchPuzzlColActivateSetting(int _idx);
    void RefreshPuzzleColActivateSetting();
    void DoHomeBtn();
    eng::Routine corGameEnd();

    // kit::Game
    void PiecePicked(kit::Piece& piece) override;
    void PieceDropped(kit::Piece& piece, kit::Verdict verdict) override;
    // Left hand: the tray of slots to the left edge, the map beside it (see the .cpp).
    void MirrorForLeftHand() override;
    // How far (board units) the map moves right for a left hand: the width of the tray's strip.
    static constexpr float kLeftHandShift = 216;

    // Called by the board when its intro has ended with `chosen` tiles in their slots; a board
    // that could choose none ends at once.
    void IntroEnded(int chosen);
    // The theme played, 1..3.
    int Theme() const { return theme_; }
    bool IsEnding() const { return ending_; }

private:
    class FindingRoad* board() const;
    void Trigger(const char* name);
    void StartEnd();
    int theme_ = 1;
    int chosen_ = 3;
    bool ending_ = false;
};
