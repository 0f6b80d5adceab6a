/*
 * Takes one sticker through touch, carry and verdict; isTouched and isCorrect decide which
 * handlers still act. The touch start notes the slot and position, moves the sticker to the
 * manager's canvas and freezes the column. The touch end only clears isTouched and starts a
 * routine that judges a frame later. If a stay contact with the matching place calls DoCorrect
 * before that, the routine finds isCorrect set and leaves; otherwise it puts the sticker back and
 * thaws the column. Both outcomes stop the growth routine, and both reach the manager through
 * Instance, which may be null.
 */
#include "game/games/sticker/StickerPuzzle.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Image.h"
#include "game/games/sticker/StickerPuzzleGameManager.h"
#include "game/games/sticker/StickerTargetPuzzle.h"
#include "game/parents/PlayAids.h"
#include "game/services/KVSoundManager.h"

using Kestrova::Parents::PlayAids;
using Kestrova::Util::KVSoundManager;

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

void StickerPuzzle::TouchBegenEvent() {
    if (isCorrect) return;
    StickerPuzzleGameManager* m = StickerPuzzleGameManager::Instance;
    isTouched = true;
    // Both are read before the sticker changes its parent: the index is its slot among the
    // column's children, which a put-back restores, and the position is where helpAfterMiss
    // measures the carry from.
    SiblingIndex = object()->siblingIndex();
    pickedAt_ = object()->position();
    // A growth routine that still runs is kept; two at once would each enlarge the sticker in
    // every frame.
    if (!scaleRoutine || !isRoutineRunning(scaleRoutine)) scaleRoutine = startRoutine(corPuzzlePickAnim());
    KVBaseInteractive::TouchBegenEvent();
    if (!m) return;
    if (m->canvas) object()->setParent(m->canvas, true);
    m->SetListFrozen(true);
    KVSoundManager::Instance()->PlaySound(m->puzzleClip, 1.0f);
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
    // From here on onTriggerStay2D accepts a contact; while the sticker is held, passing over its
    // own place does nothing.
    isTouched = false;
    // The release frame's contact step decides, so the verdict waits for a later frame. A routine
    // started in an update may resume in that same frame's routine phase, before the contact step:
    // wait until the frame count has moved on.
    const uint64_t released = eng::Time::frameCount();
    while (eng::Time::frameCount() == released) co_await eng::wait::nextFrame();
    if (isCorrect || isTouched) co_return;
    StickerPuzzleGameManager* m = StickerPuzzleGameManager::Instance;
    // The growth has to stop before the list pose is set below, or its next step would overwrite
    // scale and tilt.
    stopPickAnim();
    if (!m) co_return;
    // Runs before the sticker changes its parent, while its position is still the point where it
    // was dropped.
    helpAfterMiss();
    m->SetListFrozen(false);
    if (m->puzzleParent) {
        object()->setParent(m->puzzleParent, false);
        object()->setSiblingIndex(SiblingIndex);
    }
    object()->setLocalScale({oldScale, oldScale, oldScale});
    object()->setLocalRotation(oldRotate);
    KVSoundManager::Instance()->PlaySound(m->wrongClip, 1.0f);
}

// Uses the stay contact because a sticker is usually over its place already when let go; an enter
// contact would have come while it was held.
void StickerPuzzle::onTriggerStay2D(eng::Collider2D* other) {
    if (isTouched || isCorrect || !other) return;
    auto* place = other->object()->getComponent<StickerTargetPuzzle>();
    if (!place || place->puzzleIdx != puzzleIdx) return;
    DoCorrect(other);
}

void StickerPuzzle::DoCorrect(eng::Collider2D* other) {
    StickerPuzzleGameManager* m = StickerPuzzleGameManager::Instance;
    if (m) {
        KVSoundManager::Instance()->PlaySound(m->rightClip, 1.0f);
        m->SetListFrozen(false);
    }
    if (auto* img = other->object()->getComponent<eng::Image>()) img->color = {1, 1, 1, 1};
    if (auto* place = other->object()->getComponent<StickerTargetPuzzle>()) place->SetGlow(false);
    // Closes every touch and contact handler of this sticker, so it reports to the manager only
    // once.
    isCorrect = true;
    stopPickAnim();
    if (boxCol) boxCol->setEnabled(false);
    // The sticker is not destroyed: it stays in the scene at alpha 0, and the place's own image,
    // made opaque above, shows the picture instead.
    if (auto* img = getComponent<eng::Image>()) img->color = {1, 1, 1, 0};
    if (m) m->DoCorrect(height, other->object());
}

StickerTargetPuzzle* StickerPuzzle::findPlace() const {
    StickerPuzzleGameManager* m = StickerPuzzleGameManager::Instance;
    if (!m || !m->canvas) return nullptr;
    for (auto* place : m->canvas->getComponentsInChildren<StickerTargetPuzzle>(true))
        if (place->puzzleIdx == puzzleIdx) return place;
    return nullptr;
}

void StickerPuzzle::helpAfterMiss() {
    // A miss is a drop carried out of the column (a put-back in place is none).
    const eng::Vec3 p = object()->position();
    const float dx = p.x - pickedAt_.x, dy = p.y - pickedAt_.y;
    // Distance in world units: a carry of (0.5, 0.4) is about 0.64 and counts as no miss, (0.6,
    // 0.4) is about 0.72 and does.
    if (std::sqrt(dx * dx + dy * dy) <= 0.7f) return;
    // Counted even while the helping hand is off, so switching it on later takes earlier misses
    // into account.
    ++misses_;
    if (!PlayAids::HelpingHand() || misses_ < PlayAids::kMissesBeforeHelp) return;
    if (StickerTargetPuzzle* place = findPlace()) {
        // 0.5 is the normal share, so a help factor of 1.5 makes the place catch over 0.75 of its
        // width and height; SetCatchShare caps the result at 1.
        place->SetCatchShare(0.5f * PlayAids::HelpFactor(misses_));
        place->SetGlow(true);
    }
}

void StickerPuzzle::stopPickAnim() {
    if (!scaleRoutine) return;
    stopRoutine(scaleRoutine);
    scaleRoutine = {};
}
