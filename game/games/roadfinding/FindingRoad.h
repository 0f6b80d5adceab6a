#pragma once
// The road map on the board's root: chooses the three tiles the child puts back, plays the intro
// (wobble in place, fly-in to the slots, the slots' shadows brightened) and switches the answer
// areas on and off around a drag.
//
// Board wiring (the board template, built by the puzzle kit): `titles` holds the road tiles in
// road order, the first (start) and last (destination) never chosen; `groupQuizBox` holds the
// answer areas, each named so that it contains its tile's name with "road" removed ("road_05" ->
// "box_05"); `target` holds the three slots (children 0..2) and then the images brightened when
// the intro ends.
//
// Intro, from the board's first frame:
//   | step | what                                                                          |
//   |------|-------------------------------------------------------------------------------|
//   | 1    | answer areas hidden, three tiles chosen, none draggable                        |
//   | 2    | wobble: rotation 20 sin x, x += 5 dt per tile per frame, until x >= 6 pi        |
//   | 3    | fly-in to the slots starts; answer areas shown; the drop sound                  |
//   | 4    | 0.2 s later: target's children 3.. brightened; chosen tiles draggable; end      |
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace eng {
class AudioClip;
}

class FindingRoad : public eng::Component {
    ENG_COMPONENT(FindingRoad)
public:
    static constexpr int kChoices = 3;
    static constexpr int kDraws = 100;

    eng::SceneObject* groupQuizBox = nullptr;
    eng::SceneObject* titles = nullptr;
    std::vector<int> choiceIdx;
    std::vector<eng::SceneObject*> choiceObjs;
    std::vector<eng::SceneObject*> targetObjs;
    std::vector<eng::SceneObject*> choiceQuizBox;
    eng::SceneObject* target = nullptr;
    // Set by the game that created the board: the sound of step 3 and the call of step 4, with
    // the number of tiles chosen.
    std::shared_ptr<eng::AudioClip> landSound;
    std::function<void(int chosen)> onIntroEnded;

    void reflect(eng::Fields& f) override;
    void start() override;

    void ChoiceObj();
    void InitMove();
    eng::Routine corIntroAnim();
    eng::Routine corIntroAnimRotate();
    void TouchPuzzlColActivateSetting(int _idx);
    void RefreshPuzzleColActivateSetting();

    bool IntroDone() const { return introDone_; }

private:
    void SetSelected(bool on);
    bool introDone_ = false;
};
