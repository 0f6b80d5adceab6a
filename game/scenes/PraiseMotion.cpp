/*
 * Presents one of two praise variants on each activation. awake runs once, swapping pictures and
 * sounds for localized ones and recording each picture's opacity; onEnable then draws the variant,
 * plays its clip and either lets the animators run or holds them still and fades the pictures in.
 * The child order matters: index 0 stays visible, and indices 1 and 2 match the variant numbers.
 */
#include "game/scenes/PraiseMotion.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Frame.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/playaids/PlayAids.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/KVResourceLoader.h"
#include "game/services/KVSoundManager.h"

using Kestrova::Util::KVLanguageManager;
using Kestrova::Util::KVResourceLoader;
using Kestrova::Util::KVSoundManager;

ENG_REGISTER_COMPONENT(PraiseMotion);

void PraiseMotion::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("endingClip1", endingClip1).field("endingClip2", endingClip2);
}

void PraiseMotion::awake() {
    localize();
    for (auto* img : object()->getComponentsInChildren<eng::Image>(true)) alphas_.emplace_back(img, img->color.a);
}

namespace {
// The same resource in the contents language, or the original when there is no other variant.
template <class T>
std::shared_ptr<T> localized(const std::shared_ptr<T>& r, plat::SystemLanguage lang) {
    // Without a resource path there is nothing to look up a variant by, so the input, null
    // included, goes back unchanged.
    if (!r || r->resourcePath().empty()) return r;
    auto l = KVResourceLoader::Load<T>(r->resourcePath(), lang);
    return l ? l : r;
}
}  // namespace

void PraiseMotion::localize() {
    plat::SystemLanguage lang = KVLanguageManager::ContentsLanguage();
    endingClip1 = localized(endingClip1, lang);
    endingClip2 = localized(endingClip2, lang);
    for (auto* child : object()->children())
        if (auto* img = child->getComponent<eng::Image>()) img->sprite = localized(img->sprite, lang);
}

void PraiseMotion::onEnable() {
    const auto& kids = object()->children();
    for (size_t i = 1; i < kids.size(); ++i) kids[i]->setActive(false);
    // A draw of 1 picks variant 2 with endingClip2, otherwise variant 1 with endingClip1.
    bool second = eng::Random::range(0, 2) == 1;
    shown_ = second ? 2 : 1;
    KVSoundManager::Instance()->PlaySound(second ? endingClip2 : endingClip1, 1.0f);
    // With too few children the sound still plays and no variant is shown.
    if (kids.size() > static_cast<size_t>(shown_)) kids[static_cast<size_t>(shown_)]->setActive(true);
    const bool calm = game::parents::PlayAids::CalmMotion();
    for (auto* kid : kids)
        if (auto* anim = kid->getComponent<eng::Animator>()) {
            // Set in both directions, so an animator stopped by an earlier calm showing runs again
            // once calm motion is off.
            anim->setEnabled(!calm);
            if (calm) {
                // A stopped animator no longer writes the pose, so scale and turn are put at rest
                // here.
                kid->setLocalScale({1, 1, 1});
                kid->setLocalRotation(0);
            }
        }
    if (calm) startRoutine(CalmFadeIn());
}

eng::Routine PraiseMotion::CalmFadeIn() {
    float t = 0;
    for (;;) {
        // At t = 0 the share is 0, which hides the pictures before the first wait. After 0.125 s
        // it is 0.25, and an opacity of 0.8 shows as 0.2.
        const float share = std::min(1.0f, t / kCalmFade);
        for (auto& [img, alpha] : alphas_)
            if (eng::Image* i = img.get()) i->color.a = alpha * share;
        // Tested after the write, so the full opacity is applied before the routine ends.
        if (share >= 1.0f) break;
        co_await eng::wait::nextFrame();
        t += eng::Time::deltaTime();
    }
}
