#pragma once
// The object puzzle of the scene "ObjectPuzzleScene": one of ten animals and vehicles, chosen by
// GameData::ObjectPuzzleIdx ("0" ... "9"), is shown as a silhouette with its parts scattered
// around it; the child puts each part back on its place, then the finished object comes alive
// with its own sound, the praise follows and the scene reloads with the next object.
//
// Content: "Prefabs/objectpuzzle/<n>/Canvas_Object", a camera canvas holding (at any depth) the
// objects "board" (the silhouette), "logo", "targets" (the places) and "objects" (the pieces; the
// i-th piece belongs to the i-th place), and "Prefabs/objectpuzzle/<n>/Canvas_Ending" (the
// finished object).
//
// Ending, from the frame the last piece is placed:
//   | time (s) | 0          | 1.5                                  | + fx length + 1 | + 3         |
//   | event    | routine on | board hidden, ending shown, fx_clip  | praise shown    | next object |
// A missing object sound has length 0, so the ending then waits 1 s before the praise.
//
// Scene wiring beyond the fields: homeBtn (a button) is bound to DoHomeBtn and HintBtn's value
// change to DoHint when the manager wakes. Home plays the button sound, clears the object number
// and opens the object menu "SubObjectPuzzleScene" at once.
//
// The pieces report to the manager as their kit::Game: a pick plays the pick sound and opens only
// that piece's place; a right drop plays "right" and fills the place, a wrong one plays "wrong",
// a tap nothing; every verdict closes the places again.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/games/common/Pieces.h"
#include "game/telemetry/KVFirebaseManager.h"

namespace eng {
class AudioClip;
class Button;
class Template;
class Texture;
class Toggle;
}  // namespace eng

class ObjectPuzzle;
class TargetPuzzle;

class ObjectPuzzleManager : public eng::Component, public kit::Game {
    ENG_COMPONENT(ObjectPuzzleManager)
public:
    using Clip = std::shared_ptr<eng::AudioClip>;
    static constexpr int kObjectCount = 10;
    static constexpr int kFirstVehicle = 5;  // numbers below are animals

    static inline ObjectPuzzleManager* Instance = nullptr;

    std::vector<TargetPuzzle*> targetPuzzleList;
    std::vector<ObjectPuzzle*> objectPuzzleList;
    eng::SceneObject* endingObj = nullptr;
    eng::Toggle* HintBtn = nullptr;
    eng::SceneObject* logo = nullptr;
    eng::SceneObject* board = nullptr;
    int curCorrectCnt = 0;
    int correctCnt = 0;
    Clip bgm_animal, bgm_vehicle;
    Clip rightClip, wrongClip;
    Clip fx_clip;
    eng::SceneObject* praiseObj = nullptr;
    std::shared_ptr<eng::Texture> board_En, board_Ko;
    std::shared_ptr<eng::Template> particleObj, particleObjChange;
    Clip moverClip;
    Clip puzzleClip;
    eng::SceneObject* glowObj = nullptr;
    int m_gameIndex = 0;
    std::vector<std::string> m_lstTypeNames;

    eng::Button* homeBtn = nullptr;

    ObjectPuzzleManager();
    void reflect(eng::Fields& f) override;
    void awake() override;
    void start() override;
    void onDestroy() override;

    void SoundInit(int idx);
    void PuzzleInit();
    void ManagerSetting();
    void SelectPuzzle(int idx);
    void DeActivateTargetPuzzle();
    void DoHint();
    void HintEvent(bool isOn);
    void DoCorrect(int idx);
    eng::Routine corGameEnd();
    eng::Routine corNextScene();
    void DeActiveObj();
    void DoHomeBtn();

    // kit::Game
    void PiecePicked(kit::Piece& piece) override;
    void PieceDropped(kit::Piece& piece, kit::Verdict verdict) override;
    void PieceGone(kit::Piece& piece) override;

    // The object number a stored value stands for: a decimal "0" ... "9"; anything else (empty,
    // not a number, out of range) gives the first object and is logged once (the theme guard).
    static int ObjectNumber(const std::string& value);
    // The object sound's name for a number ("fx_" + name, with the spaces of the sound files),
    // or "" outside 0 ... 9.
    static std::string SoundName(int idx);
    // The parameters of "game_play" and "show_hint".
    Kestrova::Util::AnalyticsParams GameParams() const;
    // The created board, or null before PuzzleInit.
    eng::SceneObject* BoardRoot() const { return boardRoot_; }
    bool IsEnding() const { return ending_; }

private:
    void BindControls();
    eng::SceneObject* boardRoot_ = nullptr;
    bool ending_ = false;
};
