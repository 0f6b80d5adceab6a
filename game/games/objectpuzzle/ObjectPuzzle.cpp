#include "game/games/objectpuzzle/ObjectPuzzle.h"

#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Image.h"
#include "game/games/objectpuzzle/ObjectPuzzleManager.h"
#include "game/games/objectpuzzle/TargetPuzzle.h"
#include "game/services/KVSoundManager.h"

using Kestrova::Util::KVSoundManager;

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
    if (ObjectPuzzleManager* m = ObjectPuzzleManager::Instance) std::erase(m->objectPuzzleList, this);
}

void ObjectPuzzle::SetAlpha(float a) {
    if (auto* img = getComponent<eng::Image>()) img->color = {1, 1, 1, a};
}

eng::Routine ObjectPuzzle::corIntroAnim() {
    if (boxCol) boxCol->setEnabled(false);
    co_await eng::wait::seconds(1.0);
    eng::SceneObject* o = object();
    float distance = length(oldPos - o->localPosition());
    o->setLocalRotation(oldRotate);
    while (distance > kIntroEndDistance) {
        float dt = eng::Time::deltaTime();
        eng::Vec3 s = o->localScale();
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
    ObjectPuzzleManager* m = ObjectPuzzleManager::Instance;
    if (m) KVSoundManager::Instance()->PlaySound(m->puzzleClip, 1.0f);
    isTouched = true;
    if (m) m->SelectPuzzle(puzzleIdx);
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
    startRoutine(corTouchEndedEvent());
}

eng::Routine ObjectPuzzle::corTouchEndedEvent() {
    isTouched = false;
    // The decision waits for the contact step of the release frame. Counted in frames rather than
    // with nextFrame, which from a routine started in an update can resume in that same frame.
    uint64_t released = eng::Time::frameCount();
    auto afterRelease = eng::wait::until([released] { return eng::Time::frameCount() > released; });
    co_await afterRelease;
    if (isCorrect || isTouched) co_return;
    ObjectPuzzleManager* m = ObjectPuzzleManager::Instance;
    if (m) {
        KVSoundManager::Instance()->PlaySound(m->wrongClip, 1.0f);
        m->DeActivateTargetPuzzle();
    }
    // A growth still running would carry the piece to full size on its scattered spot.
    if (scaleRoutine_) {
        stopRoutine(scaleRoutine_);
        scaleRoutine_ = {};
    }
    object()->setLocalPosition(oldPos);
    object()->setLocalScale({kScatterScale, kScatterScale, kScatterScale});
    object()->setLocalRotation(oldRotate);
}

void ObjectPuzzle::onTriggerEnter2D(eng::Collider2D* other) { CheckPlace(other); }

void ObjectPuzzle::onTriggerStay2D(eng::Collider2D* other) { CheckPlace(other); }

void ObjectPuzzle::CheckPlace(eng::Collider2D* other) {
    if (isTouched || isCorrect || !other) return;
    auto* place = other->getComponent<TargetPuzzle>();
    if (!place || place->GetTargetIdx() != puzzleIdx) return;
    DoCorrect(other);
}

void ObjectPuzzle::DoCorrect(eng::Collider2D* other) {
    ObjectPuzzleManager* m = ObjectPuzzleManager::Instance;
    if (m) KVSoundManager::Instance()->PlaySound(m->rightClip, 1.0f);
    isCorrect = true;
    auto* place = other ? other->getComponent<TargetPuzzle>() : nullptr;
    if (m) {
        if (place) m->DoCorrect(place->GetTargetIdx());
        m->DeActivateTargetPuzzle();
    }
    eng::SceneObject::destroy(object());
}
