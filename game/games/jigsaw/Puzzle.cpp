/*
 * Moves one jigsaw piece between its list slot, the carry layer and its place on the board. A pick
 * saves the slot and starts a grow-and-straighten routine, and each move measures the distance to
 * the place and snaps once it is close enough. A release matters only if no snap happened: it
 * stops the routine, puts the piece back in its slot and reports. isCorrect closes the piece to
 * further moves until SetRotatePuzzle opens it for a new game.
 */
#include "game/games/jigsaw/Puzzle.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Texture.h"
#include "engine/scene/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "game/games/jigsaw/PuzzlePieceImage.h"

ENG_REGISTER_COMPONENT(Puzzle);

void Puzzle::reflect(eng::Fields& f) {
    KVBaseInteractive::reflect(f);
    f.field("scaleSpeed", scaleSpeed).field("rotateSpeed", rotateSpeed).field("isCorrect", isCorrect);
    f.field("rotateAngle", rotateAngle).field("height", height);
}

void Puzzle::awake() {
    // The piece's first start: its place, its pick shape (sized to its rectangle, off) and height.
    home_ = object()->parent();
    // Kept in the layout's own units, so the world position can be worked out again after the
    // piece has left the layout or the layout has moved.
    homeLocal_ = object()->localPosition();
    correctPos = CorrectPosNow();
    boxCol = getComponent<eng::BoxCollider2D>();
    if (boxCol) {
        boxCol->autoSizeFromRect = true;
        boxCol->setEnabled(false);
    }
    Col = boxCol;
    height = object()->rectSize().y;
}

// The cast selects the const overload; without it the call would recurse into itself.
eng::Vec3 Puzzle::CorrectPosNow() { return correctPos = static_cast<const Puzzle*>(this)->CorrectPosNow(); }

// If the layout is gone, the last known position is returned.
eng::Vec3 Puzzle::CorrectPosNow() const {
    const eng::SceneObject* home = home_.get();
    if (!home) return correctPos;
    eng::Vec2 p = home->localToWorld().apply(homeLocal_.xy());
    return {p.x, p.y, 0};
}

bool Puzzle::CanPick() const { return !isCorrect && kit::ShapeLive(boxCol); }

bool Puzzle::BelongsTo(const kit::Place& place) const {
    const eng::SceneObject* home = home_.get();
    return home && place.PlaceObject() == home;
}

eng::Vec3 Puzzle::RestPoint() const { return held_ ? hand_.PickedAt() : object()->position(); }

// The shared picture is read only at this moment, so it must be set before a piece is activated. A
// piece that is already active needs switching off and on to show a new one.
void Puzzle::onEnable() {
    if (object()->childCount() == 0) return;
    eng::SceneObject* shown = object()->child(0);
    if (auto* piece = shown->getComponent<PuzzlePieceImage>())
        piece->setPicture(puzzlePicture);
    else if (auto* img = shown->getComponent<eng::Image>())
        img->sprite = puzzlePicture;
}

void Puzzle::update() { CorrectPosNow(); }

float Puzzle::SnapDistance() const {
    const kit::Game* g = kit::CurrentGame();
    const float usual = g ? g->SnapDistance() : 0.7f;
    return usual * hand_.Reach();
}

void Puzzle::SetRotatePuzzle(float angle) {
    hand_.Reset();  // a new game
    rotateAngle = angle;
    object()->setLocalRotation(angle);
    isCorrect = false;
}

// The slot is saved before the move to the carry layer, since afterwards the parent and sibling
// index would be the layer's. Scale and rotation are the resting values, not the current ones,
// which a running pick animation may have changed.
void Puzzle::TouchBegenEvent() {
    SiblingIndex = object()->siblingIndex();
    hand_.Picked(object()->position());
    held_ = true;
    rest_ = {.position = object()->localPosition(),
             .scale = 1,
             .rotation = rotateAngle,
             .parent = object()->parent(),
             .siblingIndex = SiblingIndex};
    if (!scaleRoutine || !isRoutineRunning(scaleRoutine)) scaleRoutine = startRoutine(corPuzzlePickAnim());
    KVBaseInteractive::TouchBegenEvent();
    kit::Game* g = kit::CurrentGame();
    if (!g) return;
    if (eng::SceneObject* layer = g->CarryLayer()) object()->setParent(layer, true);
    g->PiecePicked(*this);
}

namespace {
// Degrees in [0, 360).
float wrapDegrees(float d) {
    // fmod keeps the sign of its input: -10 stays -10 and becomes 350, while 370 gives 10.
    float r = std::fmod(d, 360.0f);
    return r < 0 ? r + 360.0f : r;
}
}  // namespace

// The first wait lets the pick finish changing the parent before the scale is read. At a rate of 6
// and 1/60 s per frame, each step multiplies the scale by 1.1, so 0.5 passes 0.9 after seven steps
// and is then set to exactly 1. A tilt of -10 reads as 350 and turns up by rotateSpeed per frame;
// a tilt of 10 turns down.
eng::Routine Puzzle::corPuzzlePickAnim() {
    co_await eng::wait::nextFrame();
    for (;;) {
        eng::SceneObject* o = object();
        eng::Vec3 s = o->localScale();
        // A growth rate that is not positive would never reach full size: take it at once.
        if (!(s.x < 0.9f) || !std::isfinite(s.x) || !(scaleSpeed > 0)) break;
        float grow = scaleSpeed * eng::Time::deltaTime();
        o->setLocalScale(s + s * grow);
        float z = wrapDegrees(o->rotation());
        if (z > 300.0f)
            o->setLocalRotation(o->localRotation() + rotateSpeed);
        else if (z > 0.1f && z < 20.0f)
            o->setLocalRotation(o->localRotation() - rotateSpeed);
        co_await eng::wait::nextFrame();
    }
    object()->setLocalScale({1, 1, 1});
    object()->setLocalRotation(0);
    scaleRoutine = {};
}

void Puzzle::TouchMovedEvent() {
    if (isCorrect) return;
    KVBaseInteractive::TouchMovedEvent();
    if (!kit::CurrentGame()) return;
    eng::Vec3 p = object()->position();
    eng::Vec3 target = CorrectPosNow();
    float dx = p.x - target.x, dy = p.y - target.y;
    if (std::sqrt(dx * dx + dy * dy) < SnapDistance()) PuzzleCorrect();
}

// isCorrect is set before the report, so later moves and the release find the piece finished. A
// pick animation still running sees scale 1 on its next frame and ends by setting the rotation to
// 0.
void Puzzle::PuzzleCorrect() {
    eng::Vec3 target = CorrectPosNow();
    isCorrect = true;
    if (boxCol) boxCol->setEnabled(false);
    object()->setLocalScale({1, 1, 1});
    object()->setPosition(target);
    if (kit::Game* g = kit::CurrentGame()) g->PieceDropped(*this, kit::Verdict::Right);
}

void Puzzle::TouchEndedEvent() {
    held_ = false;
    kit::Game* g = kit::CurrentGame();
    if (isCorrect) return;
    const bool tap = kit::ReleaseIsTap();
    if (g && !tap) {
        hand_.Missed(object()->position(), g->SnapDistance());
    }
    // Left running, the animation would straighten the piece after it has returned to its tilted
    // slot.
    if (scaleRoutine) {
        stopRoutine(scaleRoutine);
        scaleRoutine = {};
    }
    if (!g) return;
    // The piece is back in its slot before the report, because the game then switches the list's
    // layout on again.
    kit::JumpHome(object(), rest_);
    g->PieceDropped(*this, tap ? kit::Verdict::Tap : kit::Verdict::Wrong);
}
