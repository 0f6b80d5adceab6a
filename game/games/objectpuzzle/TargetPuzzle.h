#pragma once
// One place of the object puzzle: a UI image showing the finished part, invisible until its piece
// is in (or faint while the hint is on). Its box area covers the inner 0.8 x 0.8 of the place's
// rectangle, so a piece that only reaches the place's border is not taken; the area is off except
// while the place's own piece is held or has just been let go.
#include "engine/core/Component.h"
#include "game/games/common/Pieces.h"

namespace eng {
class BoxCollider2D;
}

// To the kit a place (open until its piece is in).
class TargetPuzzle : public eng::Component, public kit::Place {
    ENG_COMPONENT(TargetPuzzle)
public:
    static constexpr float kInnerArea = 0.8f;  // share of the place's width and height that takes a piece

    eng::BoxCollider2D* boxCol = nullptr;
    int targetIdx = 0;
    bool isCorrect = false;

    void reflect(eng::Fields& f) override;
    void awake() override;

    void SetTagetIdx(int idx) { targetIdx = idx; }
    int GetTargetIdx() const { return targetIdx; }
    void SetIsCorrect(bool correct) { isCorrect = correct; }
    bool GetIsCorrect() const { return isCorrect; }
    // Switches the place's area on or off (no-op without one).
    void SetArea(bool on);

    // kit::Place
    eng::SceneObject* PlaceObject() const override { return object(); }
    bool PlaceOpen() const override { return !isCorrect; }
};

// Registers itself as the scene's Instance when created, if none is live;
// nothing else.
class TargetPuzzleManager : public eng::Component {
    ENG_COMPONENT(TargetPuzzleManager)
public:
    static inline TargetPuzzleManager* Instance = nullptr;
    void awake() override;
    void onDestroy() override;
};
