/*
 * Carries one character from touch to verdict, with isTouch and touchBen deciding which events
 * count. A touch opens a judgement, trigger contacts feed it only while the character is held, and
 * the release reads the result. A find goes straight home and is reported. A miss is reported
 * first and then glides home in a routine that shuts out touches until it ends.
 */
#include "game/games/hidenseek/HideNSeekPuzzle.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/physics/Collider2D.h"
#include "game/games/common/Frame.h"
#include "game/games/hidenseek/HideNSeekBoard.h"

ENG_REGISTER_COMPONENT(HideNSeekPuzzle);

void HideNSeekPuzzle::reflect(eng::Fields& f) {
    KVBaseInteractive::reflect(f);
    f.field("boardIdx", boardIdx).field("touchBen", touchBen).field("isCorrect", isCorrect).field("isTouch", isTouch);
    f.field("initPos", initPos).field("oldPos", oldPos).field("glowObj", glowObj);
}

// The start position and the picture's pose are taken here, before any drag or animation can
// change them. Without children there is no animator, so every later Trigger call does nothing.
void HideNSeekPuzzle::awake() {
    initPos = object()->localPosition();
    oldPos = initPos;
    m_collider2D = getComponent<eng::Collider2D>();
    Col = m_collider2D;
    if (object()->childCount() == 0) return;
    eng::SceneObject* picture = object()->child(0);
    oldPos_child = picture->localPosition();
    oldRotate_child = {0, 0, picture->localRotation()};
    anim = picture->getComponent<eng::Animator>();
    if (!glowObj && picture->childCount() > 1) glowObj = picture->child(1);
    ShowGlow(false);
}

void HideNSeekPuzzle::Trigger(const char* name) {
    if (anim) anim->setTrigger(name);
}

void HideNSeekPuzzle::ShowGlow(bool on) { kit::Show(glowObj, on); }

void HideNSeekPuzzle::SetColliderEnabled(bool on) {
    if (m_collider2D) m_collider2D->setEnabled(on);
}

// Without a current game only the piece's own state counts: not gliding home, and its area live.
bool HideNSeekPuzzle::CanPick() const {
    const kit::Game* g = kit::CurrentGame();
    return !touchBen && !(g && g->Locked()) && kit::ShapeLive(m_collider2D);
}

// Both indexes are compared at the moment of contact, so one board accepts a different character
// as soon as its boardIdx changes.
bool HideNSeekPuzzle::BelongsTo(const kit::Place& place) const {
    auto* board = dynamic_cast<const HideNSeekBoard*>(&place);
    return board && board->boardIdx == boardIdx;
}

eng::Vec3 HideNSeekPuzzle::RestPoint() const { return kit::InWorld(object(), initPos); }

void HideNSeekPuzzle::TouchBegenEvent() {
    if (touchBen) return;
    ShowGlow(true);
    judge_.Begin();
    hand_.Picked(object()->position());
    if (kit::Game* g = kit::CurrentGame()) g->PiecePicked(*this);
    Trigger("stop");
    isTouch = true;
    KVBaseInteractive::TouchBegenEvent();
}

void HideNSeekPuzzle::TouchMovedEvent() {
    if (touchBen || !isTouch) return;
    KVBaseInteractive::TouchMovedEvent();
}

void HideNSeekPuzzle::TouchEndedEvent() {
    if (touchBen || !isTouch) return;
    ShowGlow(false);
    isTouch = false;
    // The judge's answer replaces whatever CheckBoard stored during the drag. A tap that ends with
    // a correct verdict still counts as a find, because the tap branch below requires a wrong one.
    isCorrect = judge_.Release();
    if (kit::ReleaseIsTap() && !isCorrect) {
        // No drop: back on the spot where it stands (the finger may have moved it a little).
        object()->setLocalPosition(initPos);
        AnimClear();
        if (kit::Game* g = kit::CurrentGame()) g->PieceDropped(*this, kit::Verdict::Tap);
    } else if (isCorrect) {
        DoCorrect();
    } else {
        DoWrong();
    }
}

void HideNSeekPuzzle::DoAnim() {
    if (isTouch || touchBen) return;
    Trigger("idle");
}

void HideNSeekPuzzle::onTriggerEnter2D(eng::Collider2D* other) { CheckBoard(other); }

void HideNSeekPuzzle::onTriggerStay2D(eng::Collider2D* other) { CheckBoard(other); }

void HideNSeekPuzzle::CheckBoard(eng::Collider2D* other) {
    // Only a character the child is carrying finds its place; one gliding home does not.
    if (!isTouch || !other || !other->object()) return;
    kit::Place* place = kit::PlaceOn(other->object());
    judge_.Contact(place && BelongsTo(*place));
    if (judge_.Over()) isCorrect = true;
}

// The character is home again before the game hears of the find, so the game never sees it
// standing on the board.
void HideNSeekPuzzle::DoCorrect() {
    hand_.Reset();  // found: the next hiding place counts its own misses
    object()->setLocalPosition(oldPos);
    Trigger("right");
    if (kit::Game* g = kit::CurrentGame()) g->PieceDropped(*this, kit::Verdict::Right);
}

// The miss is recorded with the drop position, so it has to come before the glide moves the
// character.
void HideNSeekPuzzle::DoWrong() {
    isCorrect = false;
    hand_.Missed(object()->position(), kit::kMissAway);
    if (kit::Game* g = kit::CurrentGame()) g->PieceDropped(*this, kit::Verdict::Wrong);
    startRoutine(corWrongMove(kWrongMoveTime));
}

eng::Routine HideNSeekPuzzle::corWrongMove(float animTime) {
    SetColliderEnabled(false);
    touchBen = true;
    Trigger("wrong");
    co_await kit::GoHome(object(), {.position = initPos}, kit::HomeMotion::Glide, animTime);
    // During a find's celebration every area stays off; the next hiding place switches them on.
    const kit::Game* g = kit::CurrentGame();
    // Example: one character is dropped wrong at 0 s and another is found at 0.5 s. The glide ends
    // at 1 s while the game is locked until 2.5 s, so the area stays off here, yet touchBen is
    // still cleared.
    if (!g || !g->Locked()) SetColliderEnabled(true);
    touchBen = false;
}

// The picture is restored separately because animation moves it within the piece; resetting the
// piece alone would leave it shifted or turned.
void HideNSeekPuzzle::RefreshPos() {
    object()->setLocalPosition(oldPos);
    if (object()->childCount() == 0) return;
    eng::SceneObject* picture = object()->child(0);
    picture->setLocalPosition(oldPos_child);
    picture->setLocalRotation(oldRotate_child.z);
}

void HideNSeekPuzzle::RefreshObj() {
    isCorrect = false;
    RefreshPos();
}

void HideNSeekPuzzle::AnimClear() { Trigger("idle"); }
