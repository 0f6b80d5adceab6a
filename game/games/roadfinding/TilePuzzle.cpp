/*
 * Carries a road tile from its gap to a waiting slot and back under the child's hand. The gap is
 * recorded on waking, a fly-in makes the slot the place to return to, and the touch events then
 * lift, drag and release the tile. Trigger contacts feed judge_ during the drag, and the release
 * turns its result into a verdict that either fixes the tile in the gap or sends it back.
 * isSelected gates all three touch events, so a tile that is not chosen, or already placed,
 * ignores them.
 */
#include "game/games/roadfinding/TilePuzzle.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Image.h"
#include "game/games/common/FlyBack.h"
#include "game/games/roadfinding/QuizBox.h"

ENG_REGISTER_COMPONENT(TilePuzzle);

void TilePuzzle::reflect(eng::Fields& f) {
    KVBaseInteractive::reflect(f);
    f.field("idx", idx).field("isCorrect", isCorrect).field("isSelected", isSelected);
    f.field("correctScale", correctScale).field("oldScale", oldScale);
}

void TilePuzzle::awake() {
    boxCol = getComponent<eng::BoxCollider2D>();
    // Read here because the tile still stands in its gap; a fly-in later moves it and changes
    // oldPos, but not correctPos.
    correctPos = object()->localPosition();
    correctScale = object()->localScale().x;
    oldPos = correctPos;
    oldScale = correctScale;
    spr = getComponent<eng::Image>();
    sprChild = object()->childCount() > 0 ? object()->child(0)->getComponent<eng::Image>() : nullptr;
    SetDrawOrder(false);
}

void TilePuzzle::SetDrawOrder(bool held) {
    if (spr) {
        spr->color = {1, 1, 1, held ? 1.0f : 0.0f};
        spr->sortingOrder = held ? kOrderHeld : kOrderStill;
    }
    if (sprChild) sprChild->sortingOrder = held ? kOrderHeldChild : kOrderStillChild;
}

bool TilePuzzle::IsMoving() const { return isRoutineRunning(moveRoutine_) || isRoutineRunning(flyBackRoutine_); }

void TilePuzzle::StopMoving() {
    if (isRoutineRunning(moveRoutine_)) {
        stopRoutine(moveRoutine_);
        // corInitMove writes oldPos and oldScale only after its loop, so a fly-in cut short needs
        // them set here, or a wrong drop would return the tile to its old rest place instead of
        // the slot.
        oldPos = flyTarget_;
        oldScale = kWaitingScale;
    }
    if (isRoutineRunning(flyBackRoutine_)) stopRoutine(flyBackRoutine_);
    moveRoutine_ = {};
    flyBackRoutine_ = {};
}

bool TilePuzzle::CanPick() const { return isSelected && !placed_ && kit::ShapeLive(boxCol); }

bool TilePuzzle::BelongsTo(const kit::Place& place) const {
    auto* box = dynamic_cast<const QuizBox*>(&place);
    // Without the idx >= 0 test, an unchosen tile and an unused box, both at -1, would match.
    return box && idx >= 0 && box->idx == idx;
}

eng::Vec3 TilePuzzle::RestPoint() const { return kit::InWorld(object(), oldPos); }

void TilePuzzle::TouchBegenEvent() {
    if (!isSelected) return;
    // Comes first, so no running routine pulls the tile away from the hand and the picked position
    // is where it stopped.
    StopMoving();
    SetDrawOrder(true);
    judge_.Begin();
    hand_.Picked(object()->position());
    KVBaseInteractive::TouchBegenEvent();
    if (kit::Game* g = kit::CurrentGame()) g->PiecePicked(*this);
    object()->setLocalScale({correctScale, correctScale, correctScale});
}

void TilePuzzle::TouchMovedEvent() {
    if (!isSelected) return;
    KVBaseInteractive::TouchMovedEvent();
}

void TilePuzzle::TouchEndedEvent() {
    if (!isSelected) return;
    const bool over = judge_.Release();
    const kit::Verdict verdict = kit::ReleaseVerdict(over);
    if (verdict == kit::Verdict::Right) {
        isSelected = false;
        placed_ = true;
        if (auto* box = dynamic_cast<QuizBox*>(kit::RightPlace(*this))) box->Fill();
        object()->setLocalPosition(correctPos);
        object()->setLocalScale({correctScale, correctScale, correctScale});
        if (boxCol) boxCol->setEnabled(false);
    } else {
        // A tap also flies back but is not counted as a miss.
        if (verdict == kit::Verdict::Wrong) hand_.Missed(object()->position(), kit::kMissAway);
        flyBackRoutine_ = startRoutine(
            kit::GoHome(object(), {.position = oldPos, .scale = oldScale}, kit::HomeMotion::Fly, FlyBack::kSeconds));
    }
    isCorrect = false;
    SetDrawOrder(false);
    // Reported last, so the game finds the tile already placed or on its way back.
    if (kit::Game* g = kit::CurrentGame()) g->PieceDropped(*this, verdict);
}

void TilePuzzle::onTriggerEnter2D(eng::Collider2D* other) {
    kit::Place* place = kit::PlaceOn(other->object());
    judge_.Contact(place && BelongsTo(*place));
    // Only a view of the judge's state: the verdict at release comes from judge_.Release().
    isCorrect = judge_.Over();
}

void TilePuzzle::onTriggerExit2D(eng::Collider2D*) {
    judge_.Leave();
    isCorrect = judge_.Over();
}

void TilePuzzle::InitMove(eng::Vec3 _targetPos) {
    StopMoving();
    // Kept for StopMoving, which needs the slot if the flight is interrupted.
    flyTarget_ = _targetPos;
    moveRoutine_ = startRoutine(corInitMove(_targetPos));
}

// Fly-in to a slot, frame by frame (T = 0.3 s):
//   | each frame while elapsed < T - 0.05 | position += direction x speed x dt; elapsed += dt;   |
//   |                                     | wait a frame; scale -= scale speed x (that frame's dt) |
//   | then                                | exactly on the target at scale 40; oldPos, oldScale   |
eng::Routine TilePuzzle::corInitMove(eng::Vec3 _targetPos) {
    const float T = 0.3f;
    eng::Vec3 pos = object()->localPosition();
    eng::Vec3 diff{_targetPos.x - pos.x, _targetPos.y - pos.y, _targetPos.z - pos.z};
    float dist = std::sqrt(diff.x * diff.x + diff.y * diff.y + diff.z * diff.z);
    float speed = dist / T;
    // A tile already on its target gets a zero direction instead of a division by zero; the scale
    // still changes.
    eng::Vec3 dir = dist > 0.00001f ? eng::Vec3{diff.x / dist, diff.y / dist, diff.z / dist} : eng::Vec3{0, 0, 0};
    float elapsed = 0;
    // Negative for a tile smaller than 40, so the subtraction below then enlarges it.
    float scaleSpeed = (object()->localScale().x - kWaitingScale) / T;
    while (elapsed < T - 0.05f) {
        float dt = eng::Time::deltaTime();
        eng::Vec3 p = object()->localPosition();
        object()->setLocalPosition({p.x + dir.x * speed * dt, p.y + dir.y * speed * dt, p.z + dir.z * speed * dt});
        elapsed += dt;
        co_await eng::wait::nextFrame();
        float d = eng::Time::deltaTime() * scaleSpeed;
        eng::Vec3 s = object()->localScale();
        object()->setLocalScale({s.x - d, s.y - d, s.z - d});
    }
    // The loop ends short of the slot and this covers the rest: for 300 units at 0.02 s a frame,
    // 13 frames at speed 1000 cover 260, leaving 40.
    object()->setLocalPosition(_targetPos);
    object()->setLocalScale({kWaitingScale, kWaitingScale, kWaitingScale});
    oldPos = _targetPos;
    oldScale = object()->localScale().x;
}
