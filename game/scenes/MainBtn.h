#pragma once
// A main-menu button that starts a jigsaw board. Inside the focus area ("ScaleZone") it grows to
// scaleFector and plays the menu's grow sound; leaving it, it shrinks back to 0.6. Both run at
// 3 scale units per second from wherever the scale is, one at a time.
// Its click starts board `boardIndex` (scene data, 0..13).
#include "engine/core/Component.h"

class MainBtn : public eng::Component {
    ENG_COMPONENT(MainBtn)
public:
    static constexpr float kRestScale = 0.6f;
    static constexpr float kScaleSpeed = 3.0f;

    eng::RoutineHandle routine_enter;
    eng::RoutineHandle routine_exit;
    bool isScale = false;
    eng::SceneObject* scaleZone = nullptr;
    eng::SceneObject* content = nullptr;
    float moveSpeed = 500;  // kept as scene data: nothing centres a button on the focus
    float scaleFector = 0.7f;
    int boardIndex = 0;

    void reflect(eng::Fields& f) override;
    void awake() override;
    void onTriggerEnter2D(eng::Collider2D* other) override;
    void onTriggerExit2D(eng::Collider2D* other) override;

    void DoGameScene(int _board);

private:
    bool isFocusArea(const eng::Collider2D* other) const;
    eng::Routine Grow();
    eng::Routine Shrink();
};
