#pragma once
// What the parents' play aids change in the puzzles, in one place: the four switches as the games
// read them, the mirrored layout for left hands, the helping hand's growing snap distance, the
// calm versions of the moving effects and the soft glow that marks a picked piece or a place.
//
// Every switch is off by default, and off each helper leaves its object exactly as it was, so the
// games play as they always have unless a parent turns something on.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace game::parents {

class PlayAids {
public:
    // The switches, read from ParentSettings and cached until its revision moves.
    static bool CalmMotion();
    static bool LeftHand();
    static bool TapToPlace();
    static bool HelpingHand();

    // Helping hand: the factor a piece's snap distance (or catch area) is multiplied by after
    // `misses` drops that did not place it. 1 below kMissesBeforeHelp; from there it grows by
    // kHelpStep per miss and never passes kMaxHelpFactor.
    static constexpr int kMissesBeforeHelp = 3;
    static constexpr float kHelpStep = 0.25f;
    static constexpr float kMaxHelpFactor = 2.0f;
    static float HelpFactor(int misses);

    // Mirrors a UI rectangle across its parent's vertical centre line: anchors, pivot and
    // position change sides, the size stays. Twice is the identity. Null is ignored.
    static void MirrorX(eng::SceneObject* obj);

    // Calm motion: the particle bursts below `root` (itself included) become gentle fades where
    // they start: no flight, fall or spin, fewer and softer particles, the same lifetimes.
    static void CalmBursts(eng::SceneObject* root);
};

// A soft glow around another object (a picked piece, a place that helps), following its position,
// turn and size every frame, a little larger. Under the target's own parent it stays just before
// the target, so it is drawn behind it; under another parent it stays where it was put. It pulses
// gently, or holds still with calm motion, and goes away when its target is hidden or destroyed.
class SoftGlow : public eng::Component {
    ENG_COMPONENT(SoftGlow)
public:
    static constexpr const char* kPicture = "Images/ui/playaids/glow";
    float margin = 0.35f;  // grown by this share of the target's size

    // A glow around `target` under `parent` (null: the target's parent), shown at once. Without a
    // target it is a free glow that its owner places and sizes. Null without any parent.
    static SoftGlow* Mark(eng::SceneObject* target, eng::SceneObject* parent = nullptr);
    eng::SceneObject* target() const { return target_.get(); }
    // Keeps the glow inside the box lo..hi (world units) at its next follow, as far as its target
    // allows: it gives up its rim on a side where the target reaches the edge. For a glow around a
    // piece that must stay inside the window; its owner sets it again every frame it holds.
    void KeepWithin(eng::Vec2 lo, eng::Vec2 hi) {
        withinLo_ = lo;
        withinHi_ = hi;
        within_ = true;
    }

    void lateUpdate() override;
    int executionOrder() const override { return 1000; }

private:
    void follow();
    void breathe();
    eng::Weak<eng::SceneObject> target_;
    bool free_ = false;
    float phase_ = 0;
    bool within_ = false;
    eng::Vec2 withinLo_{}, withinHi_{};
};

}  // namespace game::parents
