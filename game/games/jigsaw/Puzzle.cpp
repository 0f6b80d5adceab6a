/*
 * Carries a piece between the list and its place on the board. A touch moves the piece under the
 * manager's canvas and freezes the list, a move snaps it in once it is close enough, and a release
 * without a snap returns it to its old slot in the list. PuzzleCorrect sets isCorrect before it
 * reports to the manager, and the remaining moves and the release of that touch depend on the
 * flag. Each new game needs boxCol switched on and SetRotatePuzzle called by the manager.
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
#include "game/games/jigsaw/PuzzleGameManager.h"
#include "game/games/jigsaw/PuzzlePieceImage.h"
#include "game/parents/PlayAids.h"
#include "game/services/KVSoundManager.h"
#include "game/touch/KVBaseFramework.h"

using Kestrova::Parents::PlayAids;
using Kestrova::Parents::SoftGlow;
using Kestrova::Util::KVBaseFramework;
using Kestrova::Util::KVSoundManager;

ENG_REGISTER_COMPONENT(Puzzle);

void Puzzle::reflect(eng::Fields& f) {
    KVBaseInteractive::reflect(f);
    f.field("scaleSpeed", scaleSpeed).field("rotateSpeed", rotateSpeed).field("isCorrect", isCorrect);
    f.field("rotateAngle", rotateAngle).field("height", height);
}

// Has to run while the piece still hangs in its layout: GameStart later moves it under the list,
// and home_ would then name the wrong parent.
void Puzzle::awake() {
    // The piece's first start: its place, its pick shape (sized to its rectangle, off) and height.
    home_ = object()->parent();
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

// Sends the stored local place through the layout's current transform. Once the layout is
// destroyed, the last known value is returned.
eng::Vec3 Puzzle::CorrectPosNow() {
    if (home_ && !home_->isDestroyed()) {
        eng::Vec2 p = home_->localToWorld().apply(homeLocal_.xy());
        correctPos = {p.x, p.y, 0};
    }
    return correctPos;
}

// NextStageBtn switches the pieces off and on around loading a board, so this is where they pick
// up the new picture.
void Puzzle::onEnable() {
    PuzzleGameManager* m = PuzzleGameManager::Instance;
    puzzlePicture = m ? m->curBoardImage : nullptr;
    if (object()->childCount() == 0) return;
    eng::SceneObject* shown = object()->child(0);
    if (auto* piece = shown->getComponent<PuzzlePieceImage>())
        piece->setPicture(puzzlePicture);
    else if (auto* img = shown->getComponent<eng::Image>())
        img->sprite = puzzlePicture;
}

void Puzzle::update() {
    CorrectPosNow();
    // An existing glow is updated below the miss limit too, or it would stay behind after
    // SetRotatePuzzle clears the misses.
    if (placeGlow_ || misses_ >= PlayAids::kMissesBeforeHelp) updatePlaceGlow();
}

float Puzzle::SnapDistance() const {
    PuzzleGameManager* m = PuzzleGameManager::Instance;
    const float usual = m ? m->correctDistance : 0.7f;
    return PlayAids::HelpingHand() ? usual * PlayAids::HelpFactor(misses_) : usual;
}

void Puzzle::updatePlaceGlow() {
    PuzzleGameManager* m = PuzzleGameManager::Instance;
    // boxCol is on from GameStart until the piece is placed or BackBtn returns it, so outside a
    // game no glow is wanted.
    const bool wanted = m && m->canvas && PlayAids::HelpingHand() && misses_ >= PlayAids::kMissesBeforeHelp &&
                        !isCorrect && boxCol && boxCol->enabled() && object()->activeInHierarchy();
    eng::SceneObject* glow = placeGlow_.get();
    if (!wanted) {
        if (glow) eng::SceneObject::destroy(glow);
        placeGlow_.reset();
        return;
    }
    if (!glow) {
        // A free glow on the board, drawn above the faint picture and below the pieces.
        auto* g = SoftGlow::Mark(nullptr, m->canvas);
        if (!g) return;
        glow = g->object();
        placeGlow_ = glow;
        if (m->choicePuzzle && m->choicePuzzle->parent() == m->canvas)
            glow->setSiblingIndex(m->choicePuzzle->siblingIndex());
    }
    const eng::Vec2 size = object()->rectSize();
    glow->setRectSize({size.x * 1.3f, size.y * 1.3f});
    glow->setPosition(CorrectPosNow());
    glow->setRotation(0);
}

void Puzzle::onDestroy() { puzzlePicture.reset(); }

void Puzzle::SetRotatePuzzle(float angle) {
    misses_ = 0;  // a new game
    rotateAngle = angle;
    object()->setLocalRotation(angle);
    isCorrect = false;
}

void Puzzle::TouchBegenEvent() {
    PuzzleGameManager* m = PuzzleGameManager::Instance;
    // Read before setParent below, which takes the piece out of the list and loses its slot.
    SiblingIndex = object()->siblingIndex();
    pickedAt_ = object()->position();
    if (!scaleRoutine || !isRoutineRunning(scaleRoutine)) scaleRoutine = startRoutine(corPuzzlePickAnim());
    KVBaseInteractive::TouchBegenEvent();
    if (!m) return;
    if (m->canvas) object()->setParent(m->canvas, true);
    // A running layout would close the gap the piece leaves behind.
    m->SetListLayout(false);
    if (m->scrollRect) m->scrollRect->vertical = false;
    KVSoundManager::Instance()->PlaySound(m->puzzleClip, 1.0f);
}

namespace {
// Degrees in [0, 360).
float wrapDegrees(float d) {
    float r = std::fmod(d, 360.0f);
    return r < 0 ? r + 360.0f : r;
}
}  // namespace

// Waiting a frame first lets TouchBegenEvent finish the move to the canvas, so the scale read is
// the one under the new parent. At scaleSpeed 6 and 60 frames a second, each frame multiplies the
// scale by 1.1: from 0.33 it passes 0.9 after 11 frames and is then set to exactly 1.
eng::Routine Puzzle::corPuzzlePickAnim() {
    co_await eng::wait::nextFrame();
    for (;;) {
        eng::SceneObject* o = object();
        eng::Vec3 s = o->localScale();
        // A growth rate that is not positive would never reach full size: take it at once.
        if (!(s.x < 0.9f) || !std::isfinite(s.x) || !(scaleSpeed > 0)) break;
        float grow = scaleSpeed * eng::Time::deltaTime();
        o->setLocalScale(s + s * grow);
        // A tilt of -10 reads as 350 and climbs 350, 355, 0; a tilt of 10 falls 10, 5, 0. At 0
        // neither branch applies.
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
    PuzzleGameManager* m = PuzzleGameManager::Instance;
    if (!m) return;
    eng::Vec3 p = object()->position();
    eng::Vec3 target = CorrectPosNow();
    float dx = p.x - target.x, dy = p.y - target.y;
    if (std::sqrt(dx * dx + dy * dy) < SnapDistance()) {
        PuzzleCorrect();
        m->SetListLayout(true);
    }
}

void Puzzle::PuzzleCorrect() {
    PuzzleGameManager* m = PuzzleGameManager::Instance;
    eng::Vec3 target = CorrectPosNow();
    if (m && m->go_Particle) {
        if (eng::SceneObject* fx = m->go_Particle->instantiate(nullptr)) {
            fx->setPosition(target);
            fx->setRotation(0);
            eng::SceneObject::destroy(fx, 2.0f);
        }
    }
    isCorrect = true;
    if (boxCol) boxCol->setEnabled(false);
    // A pick animation still running sees full size on its next frame, ends and levels the piece.
    object()->setLocalScale({1, 1, 1});
    object()->setPosition(target);
    if (m) m->DoCorrect(height);
}

void Puzzle::TouchEndedEvent() {
    PuzzleGameManager* m = PuzzleGameManager::Instance;
    if (m) {
        // The list is unlocked before the isCorrect test because the release of a placed piece
        // comes through here too.
        m->SetListLayout(true);
        if (m->scrollRect) m->scrollRect->vertical = true;
    }
    if (isCorrect) return;
    if (m) {
        const eng::Vec3 p = object()->position();
        const float dx = p.x - pickedAt_.x, dy = p.y - pickedAt_.y;
        // With a correctDistance of 0.7, a drop 0.2 from where the piece was lifted is not counted
        // as a miss.
        if (std::sqrt(dx * dx + dy * dy) > m->correctDistance) ++misses_;
    }
    // Left running, the animation would level the piece in the list and undo its tilt.
    if (scaleRoutine) {
        stopRoutine(scaleRoutine);
        scaleRoutine = {};
    }
    if (!m) return;
    if (m->puzzleParent) {
        object()->setParent(m->puzzleParent, true);
        object()->setSiblingIndex(SiblingIndex);
    }
    object()->setLocalScale({1, 1, 1});
    object()->setLocalRotation(rotateAngle);
    KVSoundManager::Instance()->PlaySound(m->wrongClip, 1.0f);
}
