/*
 * Takes one piece from its entrance to its placement through touch events, trigger contacts and
 * coroutines that share a few flags. The piece stores its scattered pose in awake, moves onto its
 * place, and the intro coroutine brings it back before it can be picked. After a release, either a
 * trigger contact ends in DoCorrect or corTouchEndedEvent sends the piece home. isCorrect and
 * isTouched decide which of the two still applies, so the release coroutine checks both again
 * after its wait.
 */
#include "game/games/objectpuzzle/ObjectPuzzle.h"

#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/games/common/Frame.h"
#include "game/games/objectpuzzle/TargetPuzzle.h"

ENG_REGISTER_COMPONENT(ObjectPuzzle);

namespace {
float length(eng::Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
}  // namespace

void ObjectPuzzle::reflect(eng::Fields& f) {
    KVBaseInteractive::reflect(f);
    f.field("targetObj", targetObj).field("introSpeed", introSpeed).field("scaleSpeed", scaleSpeed);
    f.field("puzzleIdx", puzzleIdx).field("isCorrect", isCorrect).field("isTouched", isTouched);
}

void ObjectPuzzle::awake() {
    boxCol = getComponent<eng::BoxCollider2D>();
    if (!boxCol) boxCol = object()->addComponent<eng::BoxCollider2D>();
    boxCol->autoSizeFromRect = true;
    Col = boxCol;
    // Contacts with the places need a moving body on one side.
    if (!getComponent<eng::Rigidbody2D>()) object()->addComponent<eng::Rigidbody2D>();
    // The scattered pose must be read before the lines below overwrite it, since Rest, RestPoint
    // and the intro all use it. The place's local position is taken unconverted, so the parents of
    // piece and place must share one coordinate frame.
    oldPos = object()->localPosition();
    oldRotate = object()->localRotation();
    if (targetObj) object()->setLocalPosition(targetObj->localPosition());
    // Unseen from the first frame drawn, before its start hides it for the intro.
    SetAlpha(0);
    object()->setLocalRotation(0);
    object()->setLocalScale({1, 1, 1});
}

void ObjectPuzzle::start() {
    SetAlpha(0);
    startRoutine(corIntroAnim());
}

void ObjectPuzzle::onDestroy() {
    if (kit::Game* g = kit::CurrentGame()) g->PieceGone(*this);
}

bool ObjectPuzzle::CanPick() const { return !isCorrect && !inIntro_ && kit::ShapeLive(boxCol); }

// Both numbers are child positions handed out by ObjectPuzzleManager::ManagerSetting. A place of
// another type fails the cast and never matches.
bool ObjectPuzzle::BelongsTo(const kit::Place& place) const {
    auto* t = dynamic_cast<const TargetPuzzle*>(&place);
    return t && t->GetTargetIdx() == puzzleIdx;
}

eng::Vec3 ObjectPuzzle::RestPoint() const { return kit::InWorld(object(), oldPos); }

kit::RestPose ObjectPuzzle::Rest() const { return {.position = oldPos, .scale = kScatterScale, .rotation = oldRotate}; }

void ObjectPuzzle::SetAlpha(float a) { kit::SetAlpha(object(), a); }

// The position closes a share of the remaining distance each frame. At 60 frames per second and
// introSpeed 7 the share is about 0.117, so a gap of 300 units becomes 265, then 234, and falls
// below 10 after 28 frames; the lines after the loop then set the exact pose.
eng::Routine ObjectPuzzle::corIntroAnim() {
    if (boxCol) boxCol->setEnabled(false);
    co_await eng::wait::seconds(1.0);
    eng::SceneObject* o = object();
    float distance = length(oldPos - o->localPosition());
    o->setLocalRotation(oldRotate);
    while (distance > kIntroEndDistance) {
        float dt = eng::Time::deltaTime();
        eng::Vec3 s = o->localScale();
        // The scale falls by a fixed step and may undershoot: at 60 frames per second it runs 1,
        // 0.883, 0.767, 0.65, and the next frame's else branch sets it to 0.7.
        if (s.x > kScatterScale)
            o->setLocalScale(s - eng::Vec3{1, 1, 1} * (dt * introSpeed));
        else
            o->setLocalScale({kScatterScale, kScatterScale, kScatterScale});
        eng::Vec3 p = o->localPosition();
        o->setLocalPosition(p + (oldPos - p) * (dt * introSpeed));
        distance = length(oldPos - o->localPosition());
        co_await eng::wait::nextFrame();
    }
    o->setLocalPosition(oldPos);
    o->setLocalScale({kScatterScale, kScatterScale, kScatterScale});
    if (boxCol) boxCol->setEnabled(true);
    SetAlpha(1);
    inIntro_ = false;
}

void ObjectPuzzle::TouchBegenEvent() {
    if (isCorrect) return;
    isTouched = true;
    judge_.Begin();
    hand_.Picked(object()->position());
    if (kit::Game* g = kit::CurrentGame()) g->PiecePicked(*this);
    // A second pick may come while the last growth still runs; stopping it keeps two coroutines
    // from scaling the piece together.
    if (scaleRoutine_) stopRoutine(scaleRoutine_);
    scaleRoutine_ = startRoutine(corTouchScale(1.0f));
    // Upright while held; the engine turns about the view axis only, so of the one degree about
    // each axis only the view axis's applies.
    object()->setLocalRotation(1.0f);
}

eng::Routine ObjectPuzzle::corTouchScale(float targetScale) {
    if (!(targetScale >= 0.99f)) co_return;
    eng::SceneObject* o = object();
    // A growth rate that is not positive would never reach the target: take it at once.
    while (o->localScale().x < targetScale && scaleSpeed > 0) {
        o->setLocalScale(o->localScale() + eng::Vec3{1, 1, 1} * (eng::Time::deltaTime() * scaleSpeed));
        co_await eng::wait::nextFrame();
    }
    // The last step can overshoot, so the exact size is set here: from 0.7 at speed 5 and 60
    // frames per second, four steps reach about 1.03.
    o->setLocalScale({targetScale, targetScale, targetScale});
    scaleRoutine_ = {};
}

void ObjectPuzzle::TouchMovedEvent() {
    if (isCorrect) return;
    KVBaseInteractive::TouchMovedEvent();
}

void ObjectPuzzle::TouchEndedEvent() {
    if (isCorrect) return;
    isTouched = false;
    judge_.Release();
    startRoutine(corTouchEndedEvent());
}

eng::Routine ObjectPuzzle::corTouchEndedEvent() {
    isTouched = false;
    const bool tap = kit::ReleaseIsTap();
    // The decision waits for the contact step of the release frame.
    co_await kit::AfterContactStep();
    // A contact may have placed the piece during the wait, or a new touch may have picked it up;
    // in the second case that touch's own release decides.
    if (isCorrect || isTouched) co_return;
    // A growth still running would carry the piece to full size on its scattered spot.
    if (scaleRoutine_) {
        stopRoutine(scaleRoutine_);
        scaleRoutine_ = {};
    }
    // The miss is recorded before JumpHome, while the piece is still where it was let go.
    if (!tap) hand_.Missed(object()->position(), kit::kMissAway);
    kit::JumpHome(object(), Rest());
    if (kit::Game* g = kit::CurrentGame()) g->PieceDropped(*this, tap ? kit::Verdict::Tap : kit::Verdict::Wrong);
}

void ObjectPuzzle::onTriggerEnter2D(eng::Collider2D* other) { CheckPlace(other); }

// Stay matters as much as enter: a piece dragged onto its place enters the area while held, when
// CheckPlace ignores it, and only a later stay contact can place it.
void ObjectPuzzle::onTriggerStay2D(eng::Collider2D* other) { CheckPlace(other); }

void ObjectPuzzle::CheckPlace(eng::Collider2D* other) {
    if (isTouched || isCorrect || !other) return;
    kit::Place* place = kit::PlaceOn(other->object());
    judge_.Contact(place && BelongsTo(*place));
    if (judge_.Over()) DoCorrect(other);
}

void ObjectPuzzle::DoCorrect(eng::Collider2D*) {
    // Set before anything else, so that further contacts and the waiting release coroutine return
    // early and the piece is reported as right only once.
    isCorrect = true;
    if (kit::Game* g = kit::CurrentGame()) g->PieceDropped(*this, kit::Verdict::Right);
    eng::SceneObject::destroy(object());
}
