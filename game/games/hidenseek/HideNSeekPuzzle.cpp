/*
 * Lets a character be dragged and judges where it is dropped. A touch sets isTouch, board contacts
 * during the carry set isCorrect, and the release goes to DoCorrect or DoWrong, which inform the
 * manager. A wrong drop starts corWrongMove, which blocks touches through touchBen until the glide
 * ends. The manager calls RefreshObj before each round to clear the result and restore the pose.
 */
#include "game/games/hidenseek/HideNSeekPuzzle.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "game/games/hidenseek/HideNSeekBoard.h"
#include "game/games/hidenseek/HideNSeekGameManager.h"
#include "game/services/KVSoundManager.h"

using Kestrova::Util::KVSoundManager;

ENG_REGISTER_COMPONENT(HideNSeekPuzzle);

void HideNSeekPuzzle::reflect(eng::Fields& f) {
    KVBaseInteractive::reflect(f);
    f.field("boardIdx", boardIdx).field("touchBen", touchBen).field("isCorrect", isCorrect).field("isTouch", isTouch);
    f.field("initPos", initPos).field("oldPos", oldPos).field("glowObj", glowObj);
}

void HideNSeekPuzzle::awake() {
    initPos = object()->localPosition();
    oldPos = initPos;
    m_collider2D = getComponent<eng::Collider2D>();
    Col = m_collider2D;
    // A piece without a picture keeps a null animator; Trigger checks for that, so the piece can
    // still be dragged and judged.
    if (object()->childCount() == 0) return;
    eng::SceneObject* picture = object()->child(0);
    oldPos_child = picture->localPosition();
    oldRotate_child = {0, 0, picture->localRotation()};
    anim = picture->getComponent<eng::Animator>();
    // A glow wired in the scene data wins; otherwise the picture's second child serves, if there
    // is one.
    if (!glowObj && picture->childCount() > 1) glowObj = picture->child(1);
    ShowGlow(false);
}

void HideNSeekPuzzle::Trigger(const char* name) {
    if (anim) anim->setTrigger(name);
}

void HideNSeekPuzzle::ShowGlow(bool on) {
    if (glowObj) glowObj->setActive(on);
}

void HideNSeekPuzzle::SetColliderEnabled(bool on) {
    if (m_collider2D) m_collider2D->setEnabled(on);
}

void HideNSeekPuzzle::TouchBegenEvent() {
    // Refusing the touch here also leaves isTouch false, so the move and end events that follow it
    // are ignored too.
    if (touchBen) return;
    ShowGlow(true);
    if (HideNSeekGameManager* m = HideNSeekGameManager::Instance)
        KVSoundManager::Instance()->PlaySound(m->puzzleClip, 1.0f);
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
    // Cleared before judging, so a release forced by losing focus and the real finger lift after
    // it count as one drop.
    isTouch = false;
    if (isCorrect)
        DoCorrect();
    else
        DoWrong();
}

void HideNSeekPuzzle::DoAnim() {
    if (isTouch || touchBen) return;
    HideNSeekGameManager* m = HideNSeekGameManager::Instance;
    if (m && m->IsLocked()) return;  // the found character is cheering; the others wait
    Trigger("idle");
}

void HideNSeekPuzzle::onTriggerEnter2D(eng::Collider2D* other) { CheckBoard(other); }

// Covers a piece that already lay in the area when the drag began: its enter contact came while
// isTouch was false and was ignored.
void HideNSeekPuzzle::onTriggerStay2D(eng::Collider2D* other) { CheckBoard(other); }

void HideNSeekPuzzle::CheckBoard(eng::Collider2D* other) {
    // Only a character the child is carrying finds its place; one gliding home does not.
    if (!isTouch || !other || !other->object()) return;
    auto* board = other->object()->getComponent<HideNSeekBoard>();
    if (board && board->boardIdx == boardIdx) isCorrect = true;
}

void HideNSeekPuzzle::DoCorrect() {
    // A found character jumps straight back to its start instead of gliding, and celebrates there.
    object()->setLocalPosition(oldPos);
    Trigger("right");
    if (HideNSeekGameManager* m = HideNSeekGameManager::Instance) m->DoCorrect();
}

void HideNSeekPuzzle::DoWrong() {
    isCorrect = false;
    if (HideNSeekGameManager* m = HideNSeekGameManager::Instance) m->DoWrong();
    startRoutine(corWrongMove(kWrongMoveTime));
}

// Glides home at constant speed with touches and area off. For example, 300 units in 0.5 s gives a
// speed of 600, or 10 units in a frame of 1/60 s.
eng::Routine HideNSeekPuzzle::corWrongMove(float animTime) {
    SetColliderEnabled(false);
    touchBen = true;
    Trigger("wrong");
    eng::Vec3 p = object()->localPosition();
    eng::Vec3 from{p.x, p.y, 0};
    eng::Vec3 diff = initPos - from;
    float len = diff.length();
    float speed = animTime > 0 ? len / animTime : 0;
    // A piece dropped practically at home gets a zero direction, which avoids dividing by zero; it
    // stays put but still waits out the full time.
    eng::Vec3 dir = len > 0.00001f ? diff / len : eng::Vec3{};
    float elapsed = 0;
    while (elapsed < animTime) {
        object()->setLocalPosition(object()->localPosition() + dir * (speed * eng::Time::deltaTime()));
        elapsed += eng::Time::deltaTime();
        co_await eng::wait::nextFrame();
    }
    // During a find's celebration every area stays off; the next hiding place switches them on.
    HideNSeekGameManager* m = HideNSeekGameManager::Instance;
    if (!m || !m->IsLocked()) SetColliderEnabled(true);
    touchBen = false;
}

// Restores the picture's own position and rotation as well as the piece's, so a pose left by an
// animation does not carry into the next round.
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

// Unlike DoAnim, this checks neither touch nor lock, because the manager calls it while the round
// is still locked.
void HideNSeekPuzzle::AnimClear() { Trigger("idle"); }
