#include "game/games/sticker/StickerPuzzle.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/games/common/Frame.h"
#include "game/games/sticker/StickerTargetPuzzle.h"

ENG_REGISTER_COMPONENT(StickerPuzzle);

void StickerPuzzle::reflect(eng::Fields& f) {
    KVBaseInteractive::reflect(f);
    f.field("scaleSpeed", scaleSpeed).field("puzzleIdx", puzzleIdx).field("oldScale", oldScale);
    f.field("oldRotate", oldRotate);
    // Read-only views of the sticker's state (automation tree, debugging).
    f.field("isCorrect", isCorrect).field("isTouched", isTouched).field("height", height);
}

void StickerPuzzle::awake() {
    // NaN, the field's default, means "not given". A scale of 0 or below is replaced too, while
    // any finite tilt is kept, 0 included.
    if (!std::isfinite(oldScale) || !(oldScale > 0)) oldScale = object()->localScale().x;
    if (!std::isfinite(oldRotate)) oldRotate = object()->localRotation();
    boxCol = getComponent<eng::BoxCollider2D>();
    if (!boxCol) boxCol = object()->addComponent<eng::BoxCollider2D>();
    // Contacts with the places need a moving body on one side.
    if (!getComponent<eng::Rigidbody2D>()) object()->addComponent<eng::Rigidbody2D>();
    Col = boxCol;
}

void StickerPuzzle::start() {
    object()->setLocalRotation(oldRotate);
    object()->setLocalScale({oldScale, oldScale, oldScale});
    if (boxCol) boxCol->autoSizeFromRect = true;  // the area is the sticker's own rectangle
    // DoCorrect hands this height to the manager, which shortens the column by it.
    height = object()->rectSize().y;
}

bool StickerPuzzle::CanPick() const { return !isCorrect && kit::ShapeLive(boxCol); }

bool StickerPuzzle::BelongsTo(const kit::Place& place) const {
    auto* t = dynamic_cast<const StickerTargetPuzzle*>(&place);
    return t && t->puzzleIdx == puzzleIdx;
}

eng::Vec3 StickerPuzzle::RestPoint() const {
    // Held, it rests where it was picked; lying in the list, where it lies.
    return isTouched ? hand_.PickedAt() : object()->position();
}

void StickerPuzzle::TouchBegenEvent() {
    if (isCorrect) return;
    isTouched = true;
    judge_.Begin();
    SiblingIndex = object()->siblingIndex();
    hand_.Picked(object()->position());
    rest_ = {.position = object()->localPosition(),
             .scale = oldScale,
             .rotation = oldRotate,
             .parent = object()->parent(),
             .siblingIndex = SiblingIndex};
    if (!scaleRoutine || !isRoutineRunning(scaleRoutine)) scaleRoutine = startRoutine(corPuzzlePickAnim());
    KVBaseInteractive::TouchBegenEvent();
    kit::Game* g = kit::CurrentGame();
    if (!g) return;
    if (eng::SceneObject* layer = g->CarryLayer()) object()->setParent(layer, true);
    g->PiecePicked(*this);
}

// Each frame adds the share scaleSpeed * deltaTime. At 8 and 0.02 s that is 16 %, so 0.5 grows to
// 0.58, 0.67, 0.78 and 0.91; the loop then ends at the 0.9 limit and the scale is set to exactly
// 1, which also corrects an overshoot after a long frame.
eng::Routine StickerPuzzle::corPuzzlePickAnim() {
    co_await eng::wait::nextFrame();
    for (;;) {
        eng::SceneObject* o = object();
        eng::Vec3 s = o->localScale();
        // A growth rate that is not positive would never reach full size: take it at once.
        if (!(s.x < 0.9f) || !std::isfinite(s.x) || !(scaleSpeed > 0) || !(s.x > 0)) break;
        o->setLocalScale(s + s * (scaleSpeed * eng::Time::deltaTime()));
        o->setLocalRotation(0);
        co_await eng::wait::nextFrame();
    }
    object()->setLocalScale({1, 1, 1});
    object()->setLocalRotation(0);
    scaleRoutine = {};
}

void StickerPuzzle::TouchMovedEvent() {
    if (isCorrect || !isTouched) return;
    KVBaseInteractive::TouchMovedEvent();
}

void StickerPuzzle::TouchEndedEvent() {
    if (isCorrect || !isTouched) return;
    startRoutine(corTouchEndedEvent());
}

eng::Routine StickerPuzzle::corTouchEndedEvent() {
    isTouched = false;
    judge_.Release();
    const bool tap = kit::ReleaseIsTap();
    // The release frame's contact step decides, so the verdict waits for a later frame.
    co_await kit::AfterContactStep();
    if (isCorrect || isTouched) co_return;
    kit::Game* g = kit::CurrentGame();
    stopPickAnim();
    if (!g) co_return;
    if (!tap) helpAfterMiss();
    // Back into the list at its slot, even if the list scrolled meanwhile.
    kit::JumpHome(object(), rest_);
    g->PieceDropped(*this, tap ? kit::Verdict::Tap : kit::Verdict::Wrong);
}

void StickerPuzzle::onTriggerStay2D(eng::Collider2D* other) {
    if (isTouched || isCorrect || !other) return;
    kit::Place* place = kit::PlaceOn(other->object());
    judge_.Contact(place && kit::IsRight(*this, *place));
    if (judge_.Over()) DoCorrect(other);
}

void StickerPuzzle::DoCorrect(eng::Collider2D* other) {
    kit::SetAlpha(other->object(), 1);
    if (auto* place = other->object()->getComponent<StickerTargetPuzzle>()) place->Fill();
    isCorrect = true;
    placedOn_ = other->object();
    stopPickAnim();
    if (boxCol) boxCol->setEnabled(false);
    kit::SetAlpha(object(), 0);
    if (kit::Game* g = kit::CurrentGame()) g->PieceDropped(*this, kit::Verdict::Right);
}

void StickerPuzzle::helpAfterMiss() {
    // A miss is a drop carried out of the column (a put-back in place is none).
    hand_.Missed(object()->position(), kit::kMissAway);
    if (!hand_.Helps()) return;
    if (auto* place = dynamic_cast<StickerTargetPuzzle*>(kit::RightPlace(*this)))
        place->SetCatchShare(0.5f * hand_.Reach());
}

void StickerPuzzle::stopPickAnim() {
    if (!scaleRoutine) return;
    stopRoutine(scaleRoutine);
    scaleRoutine = {};
}
