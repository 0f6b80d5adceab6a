/*
 * Steers an animated menu card around its animator: update sets the playing speed before the
 * animator's step, and lateUpdate rounds the idle pose after it. Contact with the focus zone fires
 * an animator trigger, shows or hides the two focus objects and starts a scale routine. The enter
 * and exit handlers stop the opposite routine first, so growing and shrinking do not compete.
 * Shrinking and pixel rounding both measure from values that awake records.
 */
#include "game/scenes/MainBtnUpdatedVersion.h"

#include <cmath>
#include <optional>

#include "engine/anim/Animator.h"
#include "engine/core/Frame.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Image.h"
#include "game/playaids/PlayAids.h"
#include "game/scenes/MainScene.h"
#include "game/services/KVSoundManager.h"

using Kestrova::Util::KVSoundManager;

ENG_REGISTER_COMPONENT(MainBtnUpdatedVersion);

void MainBtnUpdatedVersion::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("scaleFector", scaleFector).field("deActivatePPO", deActivatePPO).field("deActivateOther", deActivateOther);
}

void MainBtnUpdatedVersion::awake() {
    // Shrink returns to this value, so it has to be read before a Grow can change the scale.
    oldScale = object()->localScale().x;
    anim = getComponent<eng::Animator>();
    // Calm motion: the card holds its first pose instead of bobbing and jumping.
    if (anim && game::parents::PlayAids::CalmMotion()) anim->speed = 0;
    // Only this object is hidden here; deActivateOther keeps its scene state until the first focus
    // change.
    if (deActivatePPO) deActivatePPO->setActive(false);
    if (eng::World* w = eng::World::current()) scaleZone_ = w->find("ScaleZone");
    character_ = object()->find("Character");
    badge_ = object()->find("Badge");
    if (character_) characterRest_ = character_->anchoredPosition();
}

void MainBtnUpdatedVersion::update() {
    // Runs before the animator's step of the same frame. Calm motion (which the parents' page may
    // turn on or off over the menu) holds the pose.
    if (anim) anim->speed = game::parents::PlayAids::CalmMotion() ? 0.0f : 1.0f;
}

void MainBtnUpdatedVersion::lateUpdate() {
    // After the animator's step: its idle pose, put on whole pixels.
    static const int kIdle = eng::Animator::stringToHash("idle");
    // Other states are left unrounded, so the pop moves smoothly; rounding resumes once layer 0 is
    // back in "idle".
    if (anim && anim->getCurrentStateInfo(0).shortNameHash == kIdle) holdIdleOnPixels();
}

void MainBtnUpdatedVersion::holdIdleOnPixels() {
    eng::Frame* frame = eng::Frame::current();
    if (!frame) return;
    // Draw pixels per local unit of the card's children, from the layer the card was drawn under.
    const std::optional<eng::Affine> layer = frame->drawLayerOf(object());
    if (!layer) return;  // not drawn yet
    const eng::Affine toDraw = *layer * object()->localToWorld();
    const eng::Vec2 unitX = toDraw.applyVector({1, 0}), unitY = toDraw.applyVector({0, 1});
    // The square root of the determinant's size gives one scale that holds under rotation and
    // mirroring too. With unitX (0, 2) and unitY (-2, 0) the determinant is 4, so there are 2
    // pixels per unit.
    const float perUnit = std::sqrt(std::fabs(unitX.x * unitY.y - unitX.y * unitY.x));
    // Written as a negation so that NaN is turned away along with zero; the code below divides by
    // this value.
    if (!(perUnit > 0)) return;
    if (character_) {
        const eng::Vec2 p = character_->anchoredPosition();
        // Rounds the offset from the rest place, not the position itself, so the rest place stays
        // exact. At 2 pixels per unit an offset of 3.3 is 6.6 pixels, rounds to 7 and becomes 3.5.
        character_->setAnchoredPosition({characterRest_.x + std::round((p.x - characterRest_.x) * perUnit) / perUnit,
                                         characterRest_.y + std::round((p.y - characterRest_.y) * perUnit) / perUnit});
    }
    if (badge_ && badge_->hasRect()) {
        // One step of turn moves the badge's corners by a pixel.
        const eng::Vec2 size = badge_->rectSize();
        // Half the diagonal in pixels, which is the radius on which the corners turn. A 60 by 80
        // badge at 2 pixels per unit gives 100, so one step is 1/100 radian, about 0.573 degrees,
        // and a sway of 2 degrees becomes 3 steps, about 1.72.
        const float corner = 0.5f * std::hypot(size.x, size.y) * perUnit;
        // At a radius of one pixel or less a step would be 57 degrees or more, so the turn is left
        // as it is.
        if (corner > 1) {
            const float step = eng::kRadToDeg / corner;
            badge_->setLocalRotation(std::round(badge_->localRotation() / step) * step);
        }
    }
}

bool MainBtnUpdatedVersion::isFocusArea(const eng::Collider2D* other) const {
    return !scaleZone_ || (other && other->object() == scaleZone_);
}

void MainBtnUpdatedVersion::showFocused(bool on) {
    if (deActivatePPO) deActivatePPO->setActive(on);
    if (deActivateOther) deActivateOther->setActive(on);
    // Started after deActivateOther is switched on; FadeInTwinkles uses that pointer without a
    // test and relies on the one made here.
    if (on && deActivateOther && game::parents::PlayAids::CalmMotion()) startRoutine(FadeInTwinkles());
}

eng::Routine MainBtnUpdatedVersion::FadeInTwinkles() {
    // Calm motion: the sparkles come up softly over 0.4 s instead of at once.
    if (twinkleAlphas_.empty())
        for (auto* img : deActivateOther->getComponentsInChildren<eng::Image>(true))
            twinkleAlphas_.emplace_back(img, img->color.a);
    // The opacities were recorded before this first zeroing and are not read again, so a later
    // fade still aims at the original values and not at a half-faded one.
    for (auto& [img, alpha] : twinkleAlphas_)
        if (eng::Image* i = img.get()) i->color.a = 0;
    for (float t = 0;;) {
        co_await eng::wait::nextFrame();
        t += eng::Time::deltaTime();
        // After 0.1 s the share is 0.25, so a picture with its own opacity of 0.8 stands at 0.2;
        // the share stops at exactly 1.
        const float share = t >= 0.4f ? 1.0f : t / 0.4f;
        for (auto& [img, alpha] : twinkleAlphas_)
            if (eng::Image* i = img.get()) i->color.a = alpha * share;
        if (share >= 1.0f) break;
    }
}

void MainBtnUpdatedVersion::onTriggerEnter2D(eng::Collider2D* other) {
    if (!isFocusArea(other)) return;
    if (routine_exit) stopRoutine(routine_exit);
    routine_exit = {};
    if (anim) anim->setTrigger("pop");
    showFocused(true);
    KVSoundManager::Instance()->PlaySound(MainScene::scaleClip, 1.0f);
    if (routine_enter) stopRoutine(routine_enter);
    routine_enter = startRoutine(Grow());
}

void MainBtnUpdatedVersion::onTriggerExit2D(eng::Collider2D* other) {
    if (!isFocusArea(other)) return;
    if (routine_enter) stopRoutine(routine_enter);
    routine_enter = {};
    if (anim) anim->setTrigger("idle");
    showFocused(false);
    if (routine_exit) stopRoutine(routine_exit);
    routine_exit = startRoutine(Shrink());
}

eng::Routine MainBtnUpdatedVersion::Grow() {
    while (object()->localScale().x < scaleFector) {
        // A 0.02 s frame adds 2 units: from 40 the scale goes 42, 44, 46 and is then set to 45.
        float step = scaleSpeed * eng::Time::deltaTime();
        object()->setLocalScale(object()->localScale() + eng::Vec3{step, step, step});
        co_await eng::wait::nextFrame();
    }
    object()->setLocalScale({scaleFector, scaleFector, scaleFector});
    routine_enter = {};
}

eng::Routine MainBtnUpdatedVersion::Shrink() {
    while (object()->localScale().x > oldScale) {
        float step = scaleSpeed * eng::Time::deltaTime();
        object()->setLocalScale(object()->localScale() - eng::Vec3{step, step, step});
        co_await eng::wait::nextFrame();
    }
    // The last step may pass below oldScale; this restores the exact creation scale.
    object()->setLocalScale({oldScale, oldScale, oldScale});
    routine_exit = {};
}
