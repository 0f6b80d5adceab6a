#pragma once
// The sticker game of the scene "StickerPuzzleScene": one board (a picture with empty places)
// created from "Prefabs/StickerPuzzle/<n>", whose stickers wait in a scrolling column at the side.
// Every placed sticker leaves the column, which closes up; when the last one sticks the next board
// follows: the next board of the theme with a page-turn sound, or after every third board the
// praise and the same position in the next theme.
//
// Boards: n = 0..17, theme n / 3 (the names in m_lstTypeNames), position (n mod 3) + 1.
//
// Board end, from the frame the last sticker sticks:
//   | time (s) | 0      | 1.5                                   | 4.5 (after the praise only)   |
//   | event    | effect | cycle count + 1; third board: praise, | praise hidden, next theme's   |
//   |          |        | else page turn and the next board     | board loaded                  |
//
// The cycle count (gameLoopIdx) lives across scene loads. It starts again only when the child
// leaves with the home button and after each praise: leaving any other way (the back key to the
// main menu, say) and coming back keeps it.
//
// The stickers report to the manager as their kit::Game: it is their carry layer (the board's
// root canvas), a pick holds the list still and plays the pick sound, a right drop plays "right"
// and closes up the list, a wrong one plays "wrong"; every verdict lets the list move again.
//
// What the board template holds (found by name once it is created): "PuzzleParent" (the column's
// content with a vertical layout, the stickers as its children), "Scroll View" (its scroll view)
// and "Home" (a button).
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
class VerticalLayoutGroup;
}  // namespace eng

class StickerPuzzleGameManager : public eng::Component, public kit::Game {
    ENG_COMPONENT(StickerPuzzleGameManager)
public:
    using Clip = std::shared_ptr<eng::AudioClip>;

    // The live manager: set when one is created and none is live; cleared when it goes.
    static inline StickerPuzzleGameManager* Instance = nullptr;

    eng::SceneObject* puzzleParent = nullptr;
    eng::ScrollRect* scrollRect = nullptr;
    eng::SceneObject* canvas = nullptr;
    int correctCnt = 0;
    int curCorrectCnt = 0;
    int top = 0;
    int right = 0;
    float spacing = 0;
    eng::VerticalLayoutGroup* vtl = nullptr;
    eng::Button* homeBtn = nullptr;
    Clip bgmClip;
    Clip rightClip, wrongClip;
    Clip scrollUpClip, scrollDownClip;
    eng::SceneObject* praiseObj = nullptr;
    Clip moverClip;
    std::shared_ptr<eng::Template> particleObj;
    float oldParantPositionY = 0;
    bool dragSoundState = true;
    Clip puzzleClip;
    std::shared_ptr<eng::Template> particleChangeObj;
    static inline int gameLoopIdx = 0;
    static inline int curGameIdx = 0;
    Clip turnClip;
    std::vector<std::string> m_lstTypeNames = {"sea_animal", "dino", "animal", "vehicle", "bug", "mart"};
    std::string m_resType;

    void reflect(eng::Fields& f) override;
    void awake() override;
    void start() override;
    void onDestroy() override;

    void SoundInit(int _idx);
    void PuzzleInit();
    void DoCorrect(float _height, eng::SceneObject* correctObj);
    void PuzzleParentSetting(float _height);
    eng::Routine corGameEnd();
    void BeginDrag();
    void Drag();
    void EndDrag();
    void DoHome();

    // kit::Game
    void PiecePicked(kit::Piece& piece) override;
    void PieceDropped(kit::Piece& piece, kit::Verdict verdict) override;
    eng::SceneObject* CarryLayer() const override { return canvas; }

    // While a sticker is held the column neither lays itself out nor scrolls.
    void SetListFrozen(bool frozen);
    int BoardIndex() const { return m_board; }
    bool IsEnding() const { return ending_; }

    // Back to the start-of-run statics (tests).
    static void ResetForTests();

    // Left hand (a parents' choice, through the play-aids layer): the column on the left, below the
    // home button, and the board moved over so that no place lies under the column.
    static constexpr float kLeftHandShift = 220;  // board units
    void MirrorForLeftHand() override;

private:
    int m_board = 0;
    bool ending_ = false;
};
