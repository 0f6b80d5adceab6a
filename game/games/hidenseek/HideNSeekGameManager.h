#pragma once
// The hide-and-seek game of the scene "HideNSeekScene": the theme's board shows one hiding place
// at a time, and the child drags the character that hides there onto it. Three finds end the game;
// the praise shows and the scene opens again on the next theme (0 -> 1 -> ... -> 5 -> 0).
//
// A find, from the frame the right character is dropped (DoCorrect):
//   | time (s) | 0                                        | 2                                  |
//   | event    | every area off (locked), sparkle, cheer, | finds < 3: "idle" to all, next     |
//   |          | "right" on the cheering character        | hiding place, areas on (unlocked)  |
// The third find's 2 s are followed by the ending (corGameEnd): 1.5 s, praise, 3 s, next theme.
//
// Scene wiring: the board template (created at start, "Prefabs/hidenseek/Canvas_hide_seek_" + the
// theme's board name) holds the object named "board" with a HideNSeekBoard and a trigger area, its
// six hiding places as children, and the character pieces; the scene holds the cheering
// character tagged "RightObj", the praise (praiseObj) and the home button (homeBtn), which plays
// its sound and opens the theme menu "SubHideNSeekScene" at once.
//
// The attention hop runs every 2 s all game long, the celebration included: one character drawn
// at random gets "idle" unless it is held or gliding home.
//
// The characters report to the manager as their kit::Game: a pick plays the pick sound, a find
// cheers (DoCorrect), a wrong drop DoWrong, a tap nothing; Locked() holds them during a find.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/games/common/Pieces.h"

namespace eng {
class Animator;
class AudioClip;
class Template;
}  // namespace eng

class HideNSeekBoard;
class HideNSeekPuzzle;

class HideNSeekGameManager : public eng::Component, public kit::Game {
    ENG_COMPONENT(HideNSeekGameManager)
public:
    using Clip = std::shared_ptr<eng::AudioClip>;
    static constexpr int kThemeCount = 6;
    static constexpr int kFindsToWin = 3;
    static constexpr int kPlaceCount = 6;

    // The scene's manager: set when a manager is created and none is registered; cleared with it.
    static inline HideNSeekGameManager* Instance = nullptr;

    eng::Animator* rightObjAnim = nullptr;
    int gameIdx = -1;
    int curGameIdx = -1;
    eng::SceneObject* board = nullptr;
    HideNSeekBoard* hideNSeekBoard = nullptr;
    int correctCnt = 0;
    std::vector<HideNSeekPuzzle*> puzzleObjs;
    std::vector<int> idxCheck;
    float elapsedTime = 0;
    eng::SceneObject* canvasObj = nullptr;
    Clip rightClip, wrongClip, bgmClip, moverClip, puzzleClip;
    eng::SceneObject* praiseObj = nullptr;
    std::shared_ptr<eng::Template> particleObj;
    eng::SceneObject* homeBtn = nullptr;
    int m_gameIndex = 0;
    std::vector<std::string> m_lstTypeNames;

    HideNSeekGameManager();
    void reflect(eng::Fields& f) override;
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void onApplicationFocus(bool focused) override;

    void PuzzleInstantiate();
    void PuzzleSetting();
    void GameSetting();
    void DoCorrect();
    void DoWrong();
    eng::Routine corDoCorrect();
    eng::Routine corGameEnd();
    void DoHomeBtn();

    // From a find until the next hiding place is shown (and for good after the third find).
    bool IsLocked() const { return locked_; }

    // kit::Game
    void PiecePicked(kit::Piece& piece) override;
    void PieceDropped(kit::Piece& piece, kit::Verdict verdict) override;
    bool Locked() const override { return locked_; }
    // The theme after `theme`: 0 -> 1 -> ... -> 5 -> 0.
    static int NextTheme(int theme);
    // Music and board names of a theme (0-5).
    static std::string MusicName(int theme);
    static std::string BoardName(int theme);

private:
    void SetAllColliders(bool on);
    bool locked_ = false;
};
