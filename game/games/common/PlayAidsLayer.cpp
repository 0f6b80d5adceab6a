#include "game/games/common/PlayAidsLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Frame.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "game/games/common/Pieces.h"
#include "game/playaids/PlayAids.h"
#include "game/touch/KVBaseFramework.h"
#include "game/touch/KVBaseInteractive.h"

using game::parents::PlayAids;

namespace kit {

void HelpingHand::Missed(eng::Vec3 at, float away) {
    const float dx = at.x - pickedAt_.x, dy = at.y - pickedAt_.y;
    if (std::sqrt(dx * dx + dy * dy) > away) ++misses_;
}

float HelpingHand::Reach() const { return PlayAids::HelpingHand() ? PlayAids::HelpFactor(misses_) : 1.0f; }

bool HelpingHand::Helps() const { return PlayAids::HelpingHand() && misses_ >= PlayAids::kMissesBeforeHelp; }

int HelpingHand::HelpsFrom() { return PlayAids::kMissesBeforeHelp; }

void BoardBuilt(Game& game) {
    HelpMarks::Install();
    if (PlayAids::LeftHand()) game.MirrorForLeftHand();
}

namespace {

struct Mark {
    eng::Weak<eng::Component> piece;
    eng::Weak<eng::SceneObject> glow;
};

struct HelpState {
    eng::Frame* frame = nullptr;     // the engine the watch runs in
    eng::Weak<eng::Component> game;  // the game the idle time was counted in
    float idle = 0;
    std::vector<Mark> marks;
};

HelpState& help() {
    static HelpState s;
    return s;
}

[[maybe_unused]] const bool kHelpJoined = eng::Statics::join("kit::HelpMarks", [] { help() = HelpState{}; });

Piece* pieceOf(const Mark& m) {
    eng::Component* c = m.piece.get();
    return c ? dynamic_cast<Piece*>(c) : nullptr;
}

void unmark(Mark& m) {
    if (eng::SceneObject* g = m.glow.get()) eng::SceneObject::destroy(g);
    m.glow.reset();
}

void unmarkAll() {
    for (Mark& m : help().marks) unmark(m);
    help().marks.clear();
}

// A touch, a key or button, or a piece held by code: the child is doing something.
bool childActs() { return eng::Input::pointer().has_value() || eng::Input::anyKeyOrPadDown() || Held(); }

// The piece a stuck child is shown: the one picked by a tap, else the first that can be picked
// and has a place to go.
Piece* stuckPiece(const std::vector<Piece*>& pickable) {
    eng::World* w = eng::World::current();
    if (auto* touch = w ? w->findObjectOfType<Kestrova::Util::KVBaseFramework>() : nullptr)
        if (eng::Collider2D* picked = touch->TapPicked())
            if (Piece* p = PieceOn(picked->object()); p && RightPlace(*p)) return p;
    for (Piece* p : pickable)
        if (RightPlace(*p)) return p;
    return nullptr;
}

// Places and sizes a mark at the point where its piece goes; false when the piece has no open
// place left.
bool follow(Mark& m, Piece& piece) {
    Place* place = RightPlace(piece);
    eng::SceneObject* at = place ? place->MarkBehind() : nullptr;
    if (!at || !at->parent()) return false;
    eng::SceneObject* glow = m.glow.get();
    if (!glow) {
        glow = Glow(nullptr, at->parent());
        if (!glow) return false;
        m.glow = glow;
    }
    if (glow->parent() != at->parent()) glow->setParent(at->parent(), false);
    // Just behind the place among its siblings: over the board, under the pieces.
    const int mine = glow->siblingIndex(), its = at->siblingIndex();
    if (mine != its - 1) glow->setSiblingIndex(mine < its ? its - 1 : its);
    const eng::Vec2 size = place->SizeFor(piece);
    const auto* soft = glow->getComponent<game::parents::SoftGlow>();
    const float grow = 1 + (soft ? soft->margin : 0.0f);
    glow->setRectSize({size.x * grow, size.y * grow});
    glow->setPosition(place->PointFor(piece));
    glow->setRotation(0);
    return true;
}

void watch() {
    HelpState& st = help();
    Game* game = PlayAids::HelpingHand() ? CurrentGame() : nullptr;
    if (!game) {
        st.idle = 0;
        if (!st.marks.empty()) unmarkAll();
        return;
    }
    // The pieces whose places are wanted marked: those their misses help, then a stuck child's.
    std::vector<Piece*> wanted;
    for (Piece* p : AllPieces())
        if (const HelpingHand* hand = p->Hand(); hand && hand->Helps() && !p->IsPlaced()) wanted.push_back(p);
    const std::vector<Piece*> pickable = game->Locked() ? std::vector<Piece*>{} : Pickable();
    const bool acts = childActs();
    // A new game (a new scene) starts its own wait.
    eng::Component* current = dynamic_cast<eng::Component*>(game);
    if (st.game.get() != current) {
        st.game = current;
        st.idle = 0;
    }
    st.idle = acts || pickable.empty() ? 0 : st.idle + eng::Time::deltaTime();
    if (st.idle >= game->HelpAfterIdle())
        if (Piece* p = stuckPiece(pickable); p && std::ranges::find(wanted, p) == wanted.end()) wanted.push_back(p);

    std::erase_if(st.marks, [&wanted](Mark& m) {
        Piece* p = pieceOf(m);
        const bool keep = p && m.glow && std::ranges::find(wanted, p) != wanted.end() && follow(m, *p);
        if (!keep) unmark(m);
        return !keep;
    });
    for (Piece* p : wanted) {
        if (std::ranges::any_of(st.marks, [p](const Mark& m) { return pieceOf(m) == p; })) continue;
        Mark m{.piece = ComponentOf(*p), .glow = {}};
        if (follow(m, *p))
            st.marks.push_back(m);
        else
            unmark(m);
    }
}

}  // namespace

void HelpMarks::Install() {
    eng::Frame* f = eng::Frame::current();
    if (!f || help().frame == f) return;
    help().frame = f;
    // After the frame's input and before the components' updates and the glows' follow.
    f->addSystem(eng::Phase::PreUpdate, watch, 10);
}

std::vector<Piece*> HelpMarks::Marked() {
    std::vector<Piece*> out;
    for (const Mark& m : help().marks)
        if (Piece* p = pieceOf(m); p && m.glow) out.push_back(p);
    return out;
}

eng::SceneObject* HelpMarks::MarkOf(const Piece& piece) {
    for (const Mark& m : help().marks)
        if (pieceOf(m) == &piece) return m.glow.get();
    return nullptr;
}

float HelpMarks::IdleSeconds() { return help().idle; }

bool CalmMotion() { return PlayAids::CalmMotion(); }

void MirrorX(eng::SceneObject* o) { PlayAids::MirrorX(o); }

eng::SceneObject* Glow(eng::SceneObject* target, eng::SceneObject* parent) {
    game::parents::SoftGlow* glow = game::parents::SoftGlow::Mark(target, parent);
    return glow ? glow->object() : nullptr;
}

namespace {
// Tap to place reaches the touch framework from here, so the framework reads no settings.
using game::parents::SoftGlow;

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
