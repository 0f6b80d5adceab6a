#include "game/games/common/FocusPlay.h"

#include <cmath>
#include <optional>

#include "engine/core/Frame.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "engine/core/Weak.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Focus.h"
#include "engine/ui/LayoutElement.h"
#include "game/games/common/Pieces.h"
#include "game/touch/KVBaseInteractive.h"

namespace kit {

namespace {

// Pieces and places come before the screen's buttons in Tab order and in the switch scan.
constexpr int kPuzzleGroup = -1;

struct State {
    eng::Weak<eng::SceneObject> rest;
    eng::Weak<eng::SceneObject> carriedTo;  // the focused object the held piece was carried over
    eng::Weak<eng::Component> releasing;    // put down: released at the next frame's tick
    uint64_t releaseAfter = 0;              // the frame whose contact step must run first
    bool swallowBackUp = false;             // the back key's press put a piece back: its release too
};

State& st() {
    static State s;
    return s;
}

[[maybe_unused]] const bool kJoined = eng::Statics::join("kit::FocusPlay", [] { st() = State{}; });

Piece* pieceOf(const eng::Weak<eng::Component>& w) {
    eng::Component* c = w.get();
    return c ? dynamic_cast<Piece*>(c) : nullptr;
}

eng::SceneObject* rootCanvasOf(eng::SceneObject* o) {
    eng::SceneObject* root = nullptr;
    for (eng::SceneObject* p = o; p; p = p->parent())
        if (p->getComponent<eng::Canvas>()) root = p;
    return root;
}

eng::Focusable* focusableOn(eng::SceneObject* o) {
    auto* f = o->getComponent<eng::Focusable>();
    if (!f) {
        f = o->addComponent<eng::Focusable>();
        f->group = kPuzzleGroup;
        f->coverChecked = false;
    }
    return f;
}

// Puts the held piece down over `point` (world units): carried there now, let go one contact step
// later, so the judgement sees it over what it was put on, as after a finger's drag.
void putDown(Piece& piece, eng::Vec3 point) {
    MoveTo(piece, point);
    st().releasing = ComponentOf(piece);
    st().releaseAfter = eng::Time::frameCount();
}

void pick(const eng::Weak<eng::Component>& w) {
    Piece* p = pieceOf(w);
    if (!p || !p->CanPick()) return;
    Pick(*p);
    st().carriedTo = nullptr;
}

void dropOn(const eng::Weak<eng::Component>& placeRef) {
    Piece* held = Held();
    eng::Component* c = placeRef.get();
    auto* place = c ? dynamic_cast<Place*>(c) : nullptr;
    if (held && place) putDown(*held, place->PointFor(*held));
}

void dropAtRest() {
    if (Piece* held = Held()) putDown(*held, held->RestPoint());
}

// The bare object the rest place's ring goes round: the piece's size, at its rest point, under
// the puzzle's root canvas (out of any layout).
void placeRest(Piece& held) {
    State& s = st();
    eng::SceneObject* pieceObj = held.Interactive()->object();
    eng::SceneObject* root = rootCanvasOf(pieceObj);
    eng::Frame* f = eng::Frame::current();
    if (!root || !f) return;
    eng::SceneObject* rest = s.rest.get();
    if (!rest) {
        rest = eng::SceneObject::create("FocusRestPlace", root);
        rest->setHasRect(true);
        rest->addComponent<eng::LayoutElement>()->ignoreLayout = true;
        auto* fc = focusableOn(rest);
        fc->onActivate = dropAtRest;
        s.rest = rest;
        // Its size once, from the piece as it was drawn (pixels -> the root's units).
        auto shown = f->screenRectOf(pieceObj);
        auto layer = f->drawLayerOf(root);
        eng::Affine toDraw = root->localToWorld();
        float unit = 1;
        if (layer)
            unit = std::hypot(layer->a * toDraw.a + layer->c * toDraw.b, layer->b * toDraw.a + layer->d * toDraw.b);
        if (shown && unit > 0) rest->rect().sizeDelta = {shown->w / unit, shown->h / unit};
    }
    eng::Vec2 local = root->worldToLocal().apply(held.RestPoint().xy());
    rest->rect().anchorMin = rest->rect().anchorMax = {0.5f, 0.5f};
    rest->rect().anchoredPosition = local;
}

// The point a held piece is carried to while `target` is focused, if it is a place or the rest.
std::optional<eng::Vec3> pointFor(Piece& held, eng::SceneObject* target) {
    if (!target) return std::nullopt;
    if (target == st().rest.get()) return held.RestPoint();
    if (Place* place = PlaceOn(target)) return place->PointFor(held);
    return std::nullopt;
}

bool backDown() { return eng::Input::getKeyDown(eng::Key::Escape) || eng::Input::getKeyDown(eng::Key::Back); }
bool backUp() { return eng::Input::getKeyUp(eng::Key::Escape) || eng::Input::getKeyUp(eng::Key::Back); }
void useBack() {
    eng::Input::useKey(eng::Key::Escape);
    eng::Input::useKey(eng::Key::Back);
}

void tick() {
    State& s = st();
    if (s.swallowBackUp && backUp()) {
        useBack();
        s.swallowBackUp = false;
    }
    // A piece put down last frame: that frame's contact step has run, so it is judged now.
    if (Piece* p = pieceOf(s.releasing); p && eng::Time::frameCount() > s.releaseAfter) {
        s.releasing.reset();
        Release(*p);
    }
    Piece* held = Held();
    bool inUse = eng::Focus::visible() || eng::Focus::switchPlay().on || eng::Input::anyKeyOrPadDown() || held;
    if (!inUse || !CurrentGame()) {
        if (eng::SceneObject* rest = s.rest.get(); rest && !held) eng::SceneObject::destroy(rest);
        return;
    }
    bool putting = pieceOf(s.releasing) != nullptr;
    for (Piece* p : AllPieces()) {
        Kestrova::Util::KVBaseInteractive* i = p->Interactive();
        if (!i || i->object()->isDestroyed()) continue;
        eng::Focusable* f = focusableOn(i->object());
        f->setEnabled(!held && p->CanPick());
        f->onActivate = [w = eng::Weak<eng::Component>(ComponentOf(*p))] { pick(w); };
    }
    eng::World* w = eng::World::current();
    for (Place* place : w ? w->findObjectsOfType<Place>() : std::vector<Place*>{}) {
        eng::SceneObject* o = place->PlaceObject();
        if (!o || o->isDestroyed()) continue;
        eng::Focusable* f = focusableOn(o);
        f->setEnabled(held && !putting && place->PlaceOpen());
        f->onActivate = [ref = eng::Weak<eng::Component>(ComponentOf(*place))] { dropOn(ref); };
    }
    if (held && !putting) {
        placeRest(*held);
        if (eng::SceneObject* rest = s.rest.get()) rest->getComponent<eng::Focusable>()->setEnabled(true);
        // The piece hovers over what is focused, so the child sees where it would go.
        eng::SceneObject* target = eng::Focus::focused();
        if (target != s.carriedTo.get()) {
            if (auto point = pointFor(*held, target)) {
                MoveTo(*held, *point);
                s.carriedTo = target;
            }
        }
        if (backDown()) {
            useBack();
            s.swallowBackUp = true;
            dropAtRest();
        }
    } else if (!held) {
        if (eng::SceneObject* rest = s.rest.get()) eng::SceneObject::destroy(rest);
    }
}

}  // namespace

void FocusPlay::Install() {
    if (eng::Frame* f = eng::Frame::current()) f->addSystem(eng::Phase::PreUpdate, tick, -92);
}

eng::SceneObject* FocusPlay::RestPlace() { return st().rest.get(); }

}  // namespace kit
