#include "game/games/common/PlayAidsLayer.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "game/games/common/Pieces.h"
#include "game/parents/PlayAids.h"
#include "game/touch/KVBaseFramework.h"

using Kestrova::Parents::PlayAids;

namespace kit {

void HelpingHand::Missed(eng::Vec3 at, float away) {
    const float dx = at.x - pickedAt_.x, dy = at.y - pickedAt_.y;
    if (std::sqrt(dx * dx + dy * dy) > away) ++misses_;
}

float HelpingHand::Reach() const { return PlayAids::HelpingHand() ? PlayAids::HelpFactor(misses_) : 1.0f; }

bool HelpingHand::Helps() const { return PlayAids::HelpingHand() && misses_ >= PlayAids::kMissesBeforeHelp; }

int HelpingHand::HelpsFrom() { return PlayAids::kMissesBeforeHelp; }

void BoardBuilt(Game& game) {
    if (PlayAids::LeftHand()) game.MirrorForLeftHand();
}

bool CalmMotion() { return PlayAids::CalmMotion(); }

void MirrorX(eng::SceneObject* o) { PlayAids::MirrorX(o); }

eng::SceneObject* Glow(eng::SceneObject* target, eng::SceneObject* parent) {
    Kestrova::Parents::SoftGlow* glow = Kestrova::Parents::SoftGlow::Mark(target, parent);
    return glow ? glow->object() : nullptr;
}

namespace {
// Tap to place reaches the touch framework from here, so the framework reads no settings.
using Kestrova::Parents::SoftGlow;

eng::SceneObject* markPicked(eng::SceneObject* piece) { return Glow(piece); }

void keepMarkWithin(eng::SceneObject* mark, eng::Vec2 lo, eng::Vec2 hi) {
    if (auto* glow = mark ? mark->getComponent<SoftGlow>() : nullptr) glow->KeepWithin(lo, hi);
}

const bool kTapPlacingInstalled = [] {
    Kestrova::Util::KVBaseFramework::tapPlacing = {
        .on = [] { return PlayAids::TapToPlace(); }, .mark = markPicked, .keepMarkWithin = keepMarkWithin};
    return true;
}();
}  // namespace

}  // namespace kit
