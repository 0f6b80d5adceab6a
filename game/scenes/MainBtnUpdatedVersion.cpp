#include "game/scenes/MainBtnUpdatedVersion.h"

#include "engine/anim/Animator.h"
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
    oldScale = object()->localScale().x;
    anim = getComponent<eng::Animator>();
    // Calm motion: the card holds its first pose instead of bobbing and jumping.
    if (anim && game::parents::PlayAids::CalmMotion()) anim->speed = 0;
    if (deActivatePPO) deActivatePPO->setActive(false);
    if (eng::World* w = eng::World::current()) scaleZone_ = w->find("ScaleZone");
}

void MainBtnUpdatedVersion::update() {
    // Runs before the animator's step of the same frame. Calm motion holds the pose (speed 0).
    if (!anim || game::parents::PlayAids::CalmMotion()) return;
    static const int kIdle = eng::Animator::stringToHash("idle");
    if (anim->getCurrentStateInfo(0).shortNameHash != kIdle)
        anim->speed = 1;
    else
        anim->speed = eng::Time::frameCount() % 2 == 0 ? 2.0f : 0.0f;
}

bool MainBtnUpdatedVersion::isFocusArea(const eng::Collider2D* other) const {
    return !scaleZone_ || (other && other->object() == scaleZone_);
}

void MainBtnUpdatedVersion::showFocused(bool on) {
    if (deActivatePPO) deActivatePPO->setActive(on);
    if (deActivateOther) deActivateOther->setActive(on);
    if (on && deActivateOther && game::parents::PlayAids::CalmMotion()) startRoutine(FadeInTwinkles());
}

eng::Routine MainBtnUpdatedVersion::FadeInTwinkles() {
    // Calm motion: the sparkles come up softly over 0.4 s instead of at once.
    if (twinkleAlphas_.empty())
        for (auto* img : deActivateOther->getComponentsInChildren<eng::Image>(true))
            twinkleAlphas_.emplace_back(img, img->color.a);
    for (auto& [img, alpha] : twinkleAlphas_)
        if (eng::Image* i = img.get()) i->color.a = 0;
    for (float t = 0;;) {
        co_await eng::wait::nextFrame();
        t += eng::Time::deltaTime();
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
    object()->setLocalScale({oldScale, oldScale, oldScale});
    routine_exit = {};
}
