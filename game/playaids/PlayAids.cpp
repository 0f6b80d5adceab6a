/*
 * Answers which play aids are on and applies them to objects of a scene. The switches come from
 * one cached copy of the parent settings, which the glow's pulse also reads each time, so a change
 * shows while a glow is up. The layout and particle helpers change an object once, in place,
 * without checking a switch, so the caller decides when they apply. A glow instead works out its
 * box again from its target on every late update, until the target goes.
 */
#include "game/playaids/PlayAids.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Time.h"
#include "engine/fx/ParticleBurst.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Image.h"
#include "game/base/ParentSettings.h"

namespace game::parents {

ENG_REGISTER_COMPONENT(SoftGlow);

namespace {

struct Cached {
    std::uint64_t revision = 0;  // ParentSettings' revision starts at 1, so the first read loads
    bool calm = false, leftHand = false, tap = false, helping = false;
};

const Cached& cached() {
    static Cached c;
    const std::uint64_t now = ParentSettings::revision();
    // All four switches reload together when the revision moves; otherwise a call costs one
    // comparison.
    if (c.revision != now) {
        c.calm = ParentSettings::calmMotion();
        c.leftHand = ParentSettings::leftHand();
        c.tap = ParentSettings::tapToPlace();
        c.helping = ParentSettings::helpingHand();
        c.revision = now;
    }
    return c;
}

}  // namespace

bool PlayAids::CalmMotion() { return cached().calm; }
bool PlayAids::LeftHand() { return cached().leftHand; }
bool PlayAids::TapToPlace() { return cached().tap; }
bool PlayAids::HelpingHand() { return cached().helping; }

// With the constants as set, 2 misses give 1, 3 give 1.25, 4 give 1.5 and 6 give 2, where it
// stays.
float PlayAids::HelpFactor(int misses) {
    if (misses < kMissesBeforeHelp) return 1.0f;
    const float grown = 1.0f + kHelpStep * static_cast<float>(misses - kMissesBeforeHelp + 1);
    return std::min(grown, kMaxHelpFactor);
}

void PlayAids::MirrorX(eng::SceneObject* obj) {
    if (!obj) return;
    eng::RectData& r = obj->rect();
    // Both anchors are copied first because each new one is made from the other's old value:
    // 0.1..0.3 becomes 0.7..0.9.
    const float minX = r.anchorMin.x, maxX = r.anchorMax.x;
    r.anchorMin.x = 1.0f - maxX;
    r.anchorMax.x = 1.0f - minX;
    r.pivot.x = 1.0f - r.pivot.x;
    r.anchoredPosition.x = -r.anchoredPosition.x;
}

// Scales the current values, so it is meant to run once per burst: a count of 10 becomes 5, and a
// second call would make it 2.
void PlayAids::CalmBursts(eng::SceneObject* root) {
    if (!root) return;
    std::vector<eng::ParticleBurst*> bursts = root->getComponentsInChildren<eng::ParticleBurst>(true);
    for (eng::ParticleBurst* b : bursts) {
        // A fade in place: the particles appear where the burst starts and fade out over their
        // usual lifetime. A small drift keeps them from sitting in one dot.
        b->count = std::max(1, b->count / 2);
        b->speedMin = std::min(b->speedMin, 0.15f * b->speedMin);
        b->speedMax = std::min(b->speedMax, 0.15f * b->speedMax);
        b->gravity = 0;
        b->spinMax = 0;
        b->startColor.a *= 0.7f;
    }
}

SoftGlow* SoftGlow::Mark(eng::SceneObject* target, eng::SceneObject* parent) {
    if (!parent && target) parent = target->parent();
    if (!parent) return nullptr;
    eng::SceneObject* o = eng::SceneObject::create("PlayAidGlow", parent);
    if (!o) return nullptr;
    auto* img = o->addComponent<eng::Image>();
    img->sprite = eng::Resources::load<eng::Texture>(kPicture);
    img->type = eng::ImageType::Sliced;
    img->slice = {64, 64, 64, 64};
    img->raycastTarget = false;
    auto* glow = o->addComponent<SoftGlow>();
    glow->target_ = target;
    // Kept as its own flag because a destroyed target also reads as null, and then the glow must
    // go away instead of turning free.
    glow->free_ = target == nullptr;
    glow->follow();
    return glow;
}

void SoftGlow::follow() {
    if (free_) {
        breathe();
        return;
    }
    eng::SceneObject* t = target_.get();
    eng::SceneObject* me = object();
    if (!t || !t->activeInHierarchy()) {
        eng::SceneObject::destroy(me);
        return;
    }
    if (me->parent() == t->parent()) {
        // Just before the target among its siblings, so it is drawn behind it.
        const int at = t->siblingIndex();
        const int mine = me->siblingIndex();
        // Leaving a lower place shifts the target down by one, hence the two cases: with the
        // target at 4, a glow at 1 moves to 3, and one at 6 moves to 4.
        if (mine != at - 1) me->setSiblingIndex(mine < at ? at - 1 : at);
    }
    // The target's box in world units, grown, then in the glow's parent's units.
    eng::Vec2 c[4];
    t->worldCorners(c);
    // Edge lengths give the true size of a turned target, where a box around its corners would be
    // too large.
    const eng::Vec2 up = c[1] - c[0], across = c[2] - c[1];
    const float w = std::sqrt(across.x * across.x + across.y * across.y);
    const float h = std::sqrt(up.x * up.x + up.y * up.y);
    const eng::Vec3 ps = me->parent() ? me->parent()->lossyScale() : eng::Vec3{1, 1, 1};
    eng::RectData& r = me->rect();
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
    // The world size is divided by these, so a mirrored parent counts as positive and a scale near
    // zero as 1.
    const float sx = std::abs(ps.x) > 1e-6f ? std::abs(ps.x) : 1.0f;
    const float sy = std::abs(ps.y) > 1e-6f ? std::abs(ps.y) : 1.0f;
    // The margin is shared by both sides: a width of 100 at 0.35 becomes 135, or 17.5 more on
    // each.
    eng::Vec2 size{w * (1 + margin), h * (1 + margin)};
    eng::Vec2 centre = (c[0] + c[2]) * 0.5f;
    if (within_) {
        // The grown box cut to the bounds, never smaller than the target's own box.
        within_ = false;
        eng::Vec2 tlo = c[0], thi = c[0];
        for (const eng::Vec2& p : c) {
            tlo = {std::min(tlo.x, p.x), std::min(tlo.y, p.y)};
            thi = {std::max(thi.x, p.x), std::max(thi.y, p.y)};
        }
        // For a target from 0 to 100 grown to -17.5, a bound at -5 cuts the edge to -5, while a
        // bound at 10 gives 0, the target's own edge.
        const eng::Vec2 glo{std::max(centre.x - size.x / 2, std::min(withinLo_.x, tlo.x)),
                            std::max(centre.y - size.y / 2, std::min(withinLo_.y, tlo.y))};
        const eng::Vec2 ghi{std::min(centre.x + size.x / 2, std::max(withinHi_.x, thi.x)),
                            std::min(centre.y + size.y / 2, std::max(withinHi_.y, thi.y))};
        size = {std::max(w, ghi.x - glo.x), std::max(h, ghi.y - glo.y)};
        // A cut on one side only moves the centre: -5..117.5 is centred on 56.25, not 50.
        centre = (glo + ghi) * 0.5f;
    }
    me->setRectSize({size.x / sx, size.y / sy});
    me->setPosition({centre.x, centre.y, t->position().z});
    me->setRotation(t->rotation());
    breathe();
}

void SoftGlow::breathe() {
    float alpha = 0.9f;
    // The phase stands still under calm motion, so the pulse later goes on from where it stopped.
    if (!PlayAids::CalmMotion()) {
        // A slow breath between 0.65 and 1 (1.6 s a cycle).
        phase_ += eng::Time::deltaTime() * (2.0f * 3.14159265f / 1.6f);
        alpha = 0.825f + 0.175f * std::sin(phase_);
    }
    if (auto* img = getComponent<eng::Image>()) img->color.a = alpha;
}

void SoftGlow::lateUpdate() { follow(); }

}  // namespace game::parents
