#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

#include "engine/core/Frame.h"
#include "engine/core/ObjectId.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/internal/Shape2D.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"

namespace eng {

namespace {

// A shape in a contact: its creation serial orders contacts and callbacks by the shapes' age (an
// id's slot is reused, so ids alone say nothing about age); its id finds it while it lives.
struct Ref {
    uint64_t serial = 0;
    ObjectId id;
    bool operator<(const Ref& o) const { return serial != o.serial ? serial < o.serial : id < o.id; }
};

// A contact names its shapes by id: a pointer is taken from the registry only while the shape is
// registered, so a callback that destroys a shape (or switches the scene) leaves nothing dangling.
// `a` is the older shape, and a key of the map of contacts is the pair (a, b).
struct Contact {
    Ref a;
    Ref b;
};
using Key = std::pair<Ref, Ref>;
Key keyOf(const Contact& k) { return {k.a, k.b}; }

// One per engine: created with the first shape that wakes, owned by the engine's Physics-phase
// system, so it goes away with the engine and the next engine starts clean.
struct State {
    // Awake and not destroyed, by id. A shape stays here while the exits of its destruction go
    // out (its Weak is already null then), so membership, not Weak::get, says it may be called.
    std::map<ObjectId, Collider2D*> colliders;
    std::map<Key, Contact> contacts;
};

std::weak_ptr<State> gState;

std::shared_ptr<State> state(bool create) {
    auto s = gState.lock();
    if (s || !create) return s;
    Frame* e = Frame::current();
    if (!e) return nullptr;
    s = std::make_shared<State>();
    gState = s;
    e->addSystem(
        Phase::Physics, [s] { Physics2D::step(); }, 0);
    return s;
}

// The registered shape of `id`, or null once it is gone; a generation-checked id never names a
// newer shape in the same slot.
Collider2D* shapeOf(const State& s, ObjectId id) {
    auto it = s.colliders.find(id);
    return it != s.colliders.end() && ObjectIds::resolve(id) == static_cast<Component*>(it->second) ? it->second
                                                                                                    : nullptr;
}

bool registered(const State& s, ObjectId id) { return shapeOf(s, id) != nullptr; }

enum class Event { Enter, Stay, Exit };

// Calls the event on every component of `self`'s object, with `other` as argument. Stops when a
// callback destroyed either shape at once (a scene switched inside a callback).
void deliver(const State& s, ObjectId selfId, ObjectId otherId, Event ev) {
    Collider2D* self = shapeOf(s, selfId);
    Collider2D* other = shapeOf(s, otherId);
    if (!self || !other) return;
    SceneObject* o = self->object();
    if (!o || !o->activeInHierarchy()) return;
    std::vector<Component*> comps;
    for (auto& c : o->components()) comps.push_back(c.get());
    for (Component* c : comps) {
        if (!registered(s, selfId) || !registered(s, otherId) || !o->activeInHierarchy()) return;
        bool owned = false;
        for (auto& u : o->components())
            if (u.get() == c) owned = true;
        if (!owned) continue;
        auto& st = c->engineState();
        if (st.destroyed || !st.awoken) continue;
        switch (ev) {
            case Event::Enter: c->onTriggerEnter2D(other); break;
            case Event::Stay: c->onTriggerStay2D(other); break;
            case Event::Exit: c->onTriggerExit2D(other); break;
        }
    }
}

void deliverBoth(const State& s, const Contact& k, Event ev) {
    deliver(s, k.a.id, k.b.id, ev);
    if (registered(s, k.a.id) && registered(s, k.b.id)) deliver(s, k.b.id, k.a.id, ev);
}

uint32_t layerBit(const SceneObject* o) {
    int l = o->layer();
    return (l >= 0 && l < 32) ? (uint32_t(1) << l) : 1u;
}

// Draw-order rank of objects from the last frame's sorted draw list (1-based; 0: drew nothing).
class DrawRanks {
public:
    DrawRanks() {
        Frame* e = Frame::current();
        if (!e) return;
        const auto& items = e->lastDrawList().items();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].owner) byComponent_[items[i].owner] = i + 1;
    }
    size_t of(const SceneObject* o) {
        if (auto it = byObject_.find(o); it != byObject_.end()) return it->second;
        size_t r = 0;
        for (auto& c : o->components())
            if (auto it = byComponent_.find(c.get()); it != byComponent_.end()) r = std::max(r, it->second);
        if (r == 0)
            for (auto* k : o->children())
                if (k->activeInHierarchy()) r = std::max(r, of(k));
        byObject_[o] = r;
        return r;
    }

private:
    std::unordered_map<const Component*, size_t> byComponent_;
    std::unordered_map<const SceneObject*, size_t> byObject_;
};

void sortTopMost(std::vector<Collider2D*>& hits) {
    if (hits.size() < 2) return;
    DrawRanks ranks;
    std::unordered_map<const SceneObject*, size_t> order;
    if (World* w = World::current()) {
        auto all = w->allObjects(false);
        for (size_t i = 0; i < all.size(); ++i) order[all[i]] = i;
    }
    struct Item {
        Collider2D* c;
        size_t rank;
        float z;
        size_t order;
    };
    std::vector<Item> items;
    for (auto* c : hits) items.push_back({c, ranks.of(c->object()), c->object()->position().z, order[c->object()]});
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.rank != b.rank) return a.rank > b.rank;
        if (a.z != b.z) return a.z < b.z;
        return a.order > b.order;
    });
    for (size_t i = 0; i < items.size(); ++i) hits[i] = items[i].c;
}

// The layer transform (world units of the object -> draw pixels) the object was drawn under.
Affine layerTransformOf(const SceneObject* o) {
    Frame* e = Frame::current();
    for (const SceneObject* p = o; e && p; p = p->parent())
        if (auto m = e->drawLayerOf(p)) return *m;
    if (Camera* cam = Camera::main()) return cam->worldToDraw();
    return Affine{};
}

}  // namespace

void Physics2D::registerCollider(Collider2D* c) {
    if (auto s = state(true)) s->colliders[c->id()] = c;
}

void Physics2D::unregisterCollider(Collider2D* c) {
    auto s = state(false);
    if (!s) return;
    const ObjectId id = c->id();
    std::vector<Contact> ended;
    for (auto it = s->contacts.begin(); it != s->contacts.end();) {
        if (it->first.first.id == id || it->first.second.id == id) {
            ended.push_back(it->second);
            it = s->contacts.erase(it);
        } else {
            ++it;
        }
    }
    // The dying shape stays registered while its exits go out, so the callbacks get a valid pointer.
    // A whole engine going away tells nobody.
    Frame* e = Frame::current();
    if (!e || !e->shuttingDown())
        for (auto& k : ended) deliverBoth(*s, k, Event::Exit);
    s->colliders.erase(id);
}

std::vector<Collider2D*> Physics2D::liveColliders() {
    std::vector<Collider2D*> out;
    if (auto s = state(false))
        for (auto& [id, c] : s->colliders)
            if (c->isLive()) out.push_back(c);
    std::sort(out.begin(), out.end(),
              [](Collider2D* a, Collider2D* b) { return a->engineState().serial < b->engineState().serial; });
    return out;
}

std::vector<Collider2D*> Physics2D::contactsOf(const Collider2D* c) {
    std::vector<Collider2D*> out;
    auto s = state(false);
    if (!s || !c) return out;
    const ObjectId id = c->id();
    for (auto& [key, k] : s->contacts) {
        ObjectId other = k.a.id == id ? k.b.id : k.b.id == id ? k.a.id : ObjectId{};
        if (Collider2D* o = other ? shapeOf(*s, other) : nullptr) out.push_back(o);
    }
    return out;
}

void Physics2D::step() {
    auto s = state(false);
    if (!s) return;
    struct Entry {
        Collider2D* c;
        ObjectId id;
        physics::WorldShape shape;
        Rect box;
        Rigidbody2D* body;
        bool moving;
    };
    std::vector<Entry> live;
    for (auto& [id, c] : s->colliders) {
        if (!c->isLive()) continue;
        physics::WorldShape shape = c->worldShape();
        if (!shape.valid()) continue;
        Rigidbody2D* body = c->attachedRigidbody();
        live.push_back({c, id, shape, shape.bounds(), body, body && body->movesShapes()});
    }
    std::sort(live.begin(), live.end(), [](const Entry& a, const Entry& b) { return a.box.x < b.box.x; });

    std::map<Key, Contact> now;
    for (size_t i = 0; i < live.size(); ++i) {
        const Entry& a = live[i];
        for (size_t j = i + 1; j < live.size() && live[j].box.x <= a.box.x + a.box.w; ++j) {
            const Entry& b = live[j];
            if (!a.c->isTrigger && !b.c->isTrigger) continue;
            if (!a.moving && !b.moving) continue;
            if (a.c->object() == b.c->object() || (a.body && a.body == b.body)) continue;
            if (b.box.y > a.box.y + a.box.h || a.box.y > b.box.y + b.box.h) continue;
            if (!physics::overlaps(a.shape, b.shape)) continue;
            Ref ra{a.c->engineState().serial, a.id}, rb{b.c->engineState().serial, b.id};
            Contact k = ra < rb ? Contact{ra, rb} : Contact{rb, ra};
            now[keyOf(k)] = k;
        }
    }

    std::vector<Contact> exits, enters, stays;
    for (auto& [key, k] : s->contacts) (now.count(key) ? stays : exits).push_back(k);
    for (auto& [key, k] : now)
        if (!s->contacts.count(key)) enters.push_back(k);
    s->contacts = std::move(now);

    auto stillTouching = [&](const Contact& k) {
        return s->contacts.count(keyOf(k)) > 0 && registered(*s, k.a.id) && registered(*s, k.b.id);
    };
    for (auto& k : exits)
        if (registered(*s, k.a.id) && registered(*s, k.b.id)) deliverBoth(*s, k, Event::Exit);
    for (auto& k : enters)
        if (stillTouching(k)) deliverBoth(*s, k, Event::Enter);
    for (auto& k : stays)
        if (stillTouching(k) && shapeOf(*s, k.a.id)->isLive() && shapeOf(*s, k.b.id)->isLive())
            deliverBoth(*s, k, Event::Stay);
}

std::vector<Collider2D*> Physics2D::overlapPointAll(Vec2 p, uint32_t layerMask) {
    std::vector<Collider2D*> hits;
    for (auto* c : liveColliders())
        if ((layerBit(c->object()) & layerMask) && c->worldShape().contains(p)) hits.push_back(c);
    sortTopMost(hits);
    return hits;
}

Collider2D* Physics2D::overlapPoint(Vec2 p, uint32_t layerMask) {
    auto hits = overlapPointAll(p, layerMask);
    return hits.empty() ? nullptr : hits.front();
}

Vec2 Physics2D::screenToWorldOf(const SceneObject* obj, Vec2 screen) {
    Vec2 draw{screen.x, Screen::size().y - screen.y};
    return layerTransformOf(obj).inverse().apply(draw);
}

std::vector<Collider2D*> Physics2D::overlapScreenPointAll(Vec2 screen, uint32_t layerMask) {
    std::vector<Collider2D*> hits;
    for (auto* c : liveColliders()) {
        if (!(layerBit(c->object()) & layerMask)) continue;
        if (c->worldShape().contains(screenToWorldOf(c->object(), screen))) hits.push_back(c);
    }
    sortTopMost(hits);
    return hits;
}

Collider2D* Physics2D::overlapScreenPoint(Vec2 screen, uint32_t layerMask) {
    auto hits = overlapScreenPointAll(screen, layerMask);
    return hits.empty() ? nullptr : hits.front();
}

}  // namespace eng
