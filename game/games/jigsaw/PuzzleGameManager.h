#pragma once
// The jigsaw game of the scene "GameScene": the piece-count choice, the shuffled and tilted piece
// list, counting placed pieces, the hint, and the ending that moves on to the next board with the
// same piece count.
//
// Flow: choosing (piece-count chooser and home shown) -> GameStart -> playing (list, hint, back,
// glow shown) -> last piece placed -> ending (blocker 1.2 s, praise 4 s) -> choosing, next board.
//
// Ending timing, from the frame the last piece snaps in (GameEnd):
//   | time (s) | 0                          | 1.2                  | 5.2                          |
//   | event    | blocker shown, hint off    | blocker off, praise  | praise off, music resumed,   |
//   |          |                            |                      | next board at the same count |
//
// Scene wiring: the five piece-count buttons are the children of choice's first child, in the
// order 4, 6, 9, 16, 24 (a child named "Selected" under each is shown on the chosen one); startBtn,
// the hint toggle, homeBtn, backBtn, replayBtn and nextStageBtn are bound when the manager wakes,
// and the list's drag events through an event trigger on scrollRect's object. Home plays the
// button sound and opens the jigsaw menu "SubZigsawPuzzleScene" behind the loading screen.
//
// Boards: PuzzleInit(idx) is the one place a board's picture is loaded and handed to the hint, the
// faint board and the pieces.
//
// The pieces report to the manager as their kit::Game: it is their carry layer (`canvas`) and
// gives their snap distance (correctDistance); a pick holds the list still and plays the pick
// sound, a snap sparkles and counts, a wrong drop plays "wrong", a tap nothing; every verdict lets
// the list lay itself out and scroll again.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/games/common/Pieces.h"
#include "game/telemetry/KVFirebaseManager.h"

namespace eng {
class AudioClip;
class Button;
class ScrollRect;
class Template;
class Texture;
class Toggle;
}  // namespace eng

class PuzzleGameManager : public eng::Component, public kit::Game {
    ENG_COMPONENT(PuzzleGameManager)
public:
    using Clip = std::shared_ptr<eng::AudioClip>;
    static constexpr int playBoardCnt = 13;  // the last board index

    // The scene's manager: registered at start when no live manager is; cleared when it goes.
    static inline PuzzleGameManager* Instance = nullptr;

    std::shared_ptr<eng::Template> go_Particle;
    eng::SceneObject* canvas = nullptr;
    eng::SceneObject* boardBG = nullptr;
    eng::SceneObject* BG_Ending = nullptr;
    std::shared_ptr<eng::Texture> curBoardImage;
    int puzzlePieceCnt = 0;
    int curBoardIdx = 0;
    int curCorrectCnt = 0;
    float correctDistance = 0.7f;
    std::vector<eng::SceneObject*> pieces;
    eng::SceneObject* puzzleParent = nullptr;
    eng::SceneObject* choicePuzzle = nullptr;
    eng::SceneObject* Seperate = nullptr;
    eng::SceneObject* choicePiece = nullptr;
    eng::Toggle* hintBtn = nullptr;
    eng::SceneObject* homeBtn = nullptr;
    eng::SceneObject* backBtn = nullptr;
    eng::SceneObject* replayBtn = nullptr;
    eng::SceneObject* nextStageBtn = nullptr;
    eng::SceneObject* choice = nullptr;
    eng::SceneObject* hintImage = nullptr;
    eng::SceneObject* praiseObj = nullptr;
    eng::SceneObject* BgSelect = nullptr;
    eng::ScrollRect* scrollRect = nullptr;
    eng::SceneObject* scrollShadow = nullptr;
    eng::SceneObject* touchBen = nullptr;
    int curPieceCnt = 0;
    float scaleRate = 1;
    int top = 0;
    int right = 0;
    float spacing = 0;
    float moveX = 0;
    std::vector<int> randomIdx;
    bool dragSoundState = true;
    float oldParantPositionY = 0;
    Clip rightClip, wrongClip, btnClip, puzzleClip, startClip, choiceClip, scrollDownClip, scrollUpClip;
    eng::SceneObject* glowObj = nullptr;
    Clip bgmClip;
    std::vector<std::string> m_lstTypeNames = {
        "birthday_shark", "paint_shark", "school_shark", "dino_shark", "doctor_shark", "dance_shark", "clean_shark",
        "xmas_shark",     "music_shark", "friend_shark", "run_shark",  "baking_shark", "beach_shark", "bath_shark"};

    eng::Button* startBtn = nullptr;

    void reflect(eng::Fields& f) override;
    void awake() override;
    void start() override;
    void onDestroy() override;

    void PuzzleInit(int idx);
    void GameSetting(int pieceCnt);
    void PuzzleRefresh(int idx);
    void GameStart();
    void DoCorrect(float heigth);
    void GameEnd();
    void BackBtn();
    void HomeBtn();
    void HintBtn();
    void HintEvent();
    void HintActivateCheck();
    void ReplayBtn() { BackBtn(); }
    void NextStageBtn();
    void BtnRefresh(bool isGameStart);
    void BeginDrag();
    void Drag();
    void EndDrag();
    float GetScaleRate() const { return scaleRate; }

    void RandomIndexSetting();
    // Switches the list's vertical layout on or off.
    void SetListLayout(bool on);
    // "<piece count>_<theme name>" of the current game, as the analytics events carry it.
    std::string ResType() const;
    // The parameters of "game_play" and "show_hint": game type and ResType().
    Kestrova::Util::AnalyticsParams GameParams() const;
    bool IsEnding() const { return ending_; }

    // kit::Game
    void PiecePicked(kit::Piece& piece) override;
    void PieceDropped(kit::Piece& piece, kit::Verdict verdict) override;
    eng::SceneObject* CarryLayer() const override { return canvas; }
    float SnapDistance() const override { return correctDistance; }

private:
    eng::Routine EndingRoutine();
    void BindControls();
    // Left hand (a parents' choice, through the play-aids layer): the tray, the list and the
    // piece-count chooser on the left, the buttons on the right, the board moved over by as much.
    void MirrorForLeftHand() override;
    bool ending_ = false;
    bool leftHand_ = false;
    float listPaddingLeft_ = 0;  // the scene's left padding of the list
};
