/*
 * Finds the pieces, places and game of the current world, and plays a piece by code through the
 * touch events of its interactive. Pick, MoveTo and Release must come in that order for one piece:
 * g_held remembers which it is, and the last two do nothing for any other. Carry strings the three
 * together over several frames, and PutOn takes the target point from a place and hands it to
 * Carry.
 */
#include "game/games/common/Pieces.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "game/touch/KVBaseFramework.h"
#include "game/touch/KVBaseInteractive.h"

using Kestrova::Util::KVBaseFramework;
using Kestrova::Util::KVBaseInteractive;

namespace kit {

namespace {
// The piece held by code, by its component's id (null once it is destroyed).
eng::Weak<eng::Component> g_held;

template <class T>
std::vector<T*> inWorld() {
    eng::World* w = eng::World::current();
    return w ? w->findObjectsOfType<T>() : std::vector<T*>{};
}
}  // namespace

eng::Component* ComponentOf(Piece& piece) { return piece.Interactive(); }

eng::Component* ComponentOf(Place& place) {
    eng::SceneObject* o = place.PlaceObject();
    if (!o) return nullptr;
    // A Place is not itself a component type, so the object's components are searched for this
    // same Place and cast across; the result is null when the object does not carry it.
    for (Place* p : o->getComponents<Place>())
        if (p == &place) return dynamic_cast<eng::Component*>(p);
    return nullptr;
}

eng::Vec3 Place::PointFor(const Piece&) const {
    eng::SceneObject* o = PlaceObject();
    if (!o) return {};
    // The middle of the collider is the target where there is one, since contacts come from the
    // shape and the object's own position may lie off its centre.
    if (auto* area = o->getComponent<eng::Collider2D>()) {
        eng::Vec2 c = area->worldBounds().center();
        return {c.x, c.y, 0};
    }
    return o->position();
}

eng::Vec2 Place::SizeFor(const Piece& piece) const {
    eng::SceneObject* o = PlaceObject();
    eng::Vec2 s = o ? o->rectSize() : eng::Vec2{};
    // Both sides must be above 0: a place of 0 by 80 takes the piece's size instead.
    if (s.x > 0 && s.y > 0) return s;
    const Kestrova::Util::KVBaseInteractive* i = piece.Interactive();
    return i ? i->object()->rectSize() : eng::Vec2{};
}

Game* CurrentGame() {
    // Pieces ask on every move of a drag: the game found last is kept while it lives (a scene has
    // one, and a new scene's comes only after the old one went).
    static eng::Weak<eng::Component> found;
    // A kept game that is alive but inactive or disabled is not returned; the world is searched
    // again.
    if (eng::Component* c = found.get())
        if (c->isActiveAndEnabled()) return dynamic_cast<Game*>(c);
    eng::World* w = eng::World::current();
    Game* g = w ? w->findObjectOfType<Game>() : nullptr;
    found = dynamic_cast<eng::Component*>(g);
    return g;
}

std::vector<Piece*> AllPieces() { return inWorld<Piece>(); }

std::vector<Piece*> Pickable() {
    std::vector<Piece*> out = AllPieces();
    std::erase_if(out, [](const Piece* p) { return !p->CanPick(); });
    return out;
}

bool IsRight(const Piece& piece, const Place& place) { return place.PlaceOpen() && piece.BelongsTo(place); }

std::vector<Place*> PlacesFor(const Piece& piece) {
    std::vector<Place*> all = inWorld<Place>();
    std::erase_if(all, [](const Place* p) { return !p->PlaceOpen(); });
    // Stable, so each group keeps the order of the search: A, B, C with only B right gives B, A,
    // C.
    std::stable_partition(all.begin(), all.end(), [&piece](const Place* p) { return piece.BelongsTo(*p); });
    return all;
}

Place* RightPlace(const Piece& piece) {
    for (Place* p : inWorld<Place>())
        if (IsRight(piece, *p)) return p;
    return nullptr;
}

bool ShapeLive(const eng::Collider2D* shape) { return shape && shape->isLive(); }

eng::Vec3 InWorld(const eng::SceneObject* piece, eng::Vec3 localInParent) {
    const eng::SceneObject* parent = piece ? piece->parent() : nullptr;
    return parent ? eng::Vec3(parent->localToWorld().apply(localInParent.xy())) : localInParent;
}

Piece* PieceOn(eng::SceneObject* o) { return o ? o->getComponent<Piece>() : nullptr; }
Place* PlaceOn(eng::SceneObject* o) { return o ? o->getComponent<Place>() : nullptr; }

Piece* Held() {
    eng::Component* c = g_held.get();
    return c ? dynamic_cast<Piece*>(c) : nullptr;
}

bool Pick(Piece& piece) {
    if (Held() || !piece.CanPick()) return false;
    KVBaseInteractive* i = piece.Interactive();
    if (!i) return false;
    // Set before the touch event, so code run by the event already sees this piece as held.
    g_held = i;
    // The shared touch position stands in for the finger and must be in place before the event; it
    // starts at the piece's own position.
    KVBaseFramework::curTouchPos = i->object()->position().xy();
    i->TouchBegenEvent();
    return true;
}

void MoveTo(Piece& piece, eng::Vec3 worldPoint) {
    if (Held() != &piece) return;
    KVBaseFramework::curTouchPos = worldPoint.xy();
    piece.Interactive()->TouchMovedEvent();
}

void Release(Piece& piece) {
    if (Held() != &piece) return;
    // Cleared before the event, so a handler that asks for the held piece gets null and can pick
    // another.
    g_held.reset();
    piece.Interactive()->TouchEndedEvent();
}

eng::Routine Carry(eng::Weak<eng::Component> held, eng::Vec3 worldPoint) {
    constexpr int kSteps = 4;  // frames of the carry: a few moves, as a finger makes
    // Asked again after each wait, since the piece can be destroyed between frames and a kept
    // pointer would dangle.
    auto piece = [&held]() -> Piece* {
        eng::Component* c = held.get();
        return c ? dynamic_cast<Piece*>(c) : nullptr;
    };
    Piece* p = piece();
    if (!p || !Pick(*p)) co_return;
    const eng::Vec3 from = p->Interactive()->object()->position();
    for (int i = 1; i <= kSteps; ++i) {
        co_await eng::wait::nextFrame();
        if (!(p = piece()) || Held() != p) co_return;  // placed on the way (a snap) or gone
        // Each step is reckoned from the start point, so no rounding error builds up: from x 0 to
        // 200 the moves go to 50, 100, 150 and 200.
        MoveTo(*p, from + (worldPoint - from) * (static_cast<float>(i) / kSteps));
    }
    // The last move's contact step has to run before the release, as it does for a finger.
    const uint64_t moved = eng::Time::frameCount();
    while (eng::Time::frameCount() == moved) co_await eng::wait::nextFrame();
    if ((p = piece()) && Held() == p) Release(*p);
}

eng::Routine PutOn(eng::Weak<eng::Component> held, eng::Weak<eng::Component> place) {
    eng::Component* pc = held.get();
    eng::Component* lc = place.get();
    Piece* p = pc ? dynamic_cast<Piece*>(pc) : nullptr;
    Place* l = lc ? dynamic_cast<Place*>(lc) : nullptr;
    if (!p || !l) co_return;
    // The point is worked out once, before the pick, so a place that moves or goes away during the
    // carry does not change the target.
    co_await Carry(held, l->PointFor(*p));
}

}  // namespace kit
