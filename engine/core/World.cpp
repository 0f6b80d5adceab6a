/*
 * Owns the scene objects and drives the component lifecycle. Callbacks are gated by per-component
 * flags (awoken, enabledCalled, started, destroyed), changed before the call so that a callback
 * re-entering the World does not run it twice. Objects being built are dormant and wait for
 * activateNew() before they are awoken. A frame runs starts, updates and late updates over one
 * snapshot, while destroy() only queues and processDestroys() frees. Nothing may be freed between
 * runStartsAndUpdates() and runLateUpdates(), since the snapshot holds raw pointers.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace eng {

namespace {
World* gWorld = nullptr;
}

World::World() { gWorld = this; }

World::~World() {
    // Runs first so that callbacks during teardown can still reach this world through current(),
    // if it is the current one.
    destroyAll();
    if (gWorld == this) gWorld = nullptr;
}

World* World::current() { return gWorld; }

SceneObject* World::createObject(const std::string& name, SceneObject* parent) {
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(this, name));
    SceneObject* obj = owned.get();
    objects_[obj] = std::move(owned);
    if (parent) {
        obj->parent_ = parent;
        parent->children_.push_back(obj);
        // Children of a dormant object start dormant too, so a half-built tree stays silent as a
        // whole.
        obj->dormant_ = parent->dormant_;
    } else {
        roots_.push_back(obj);
    }
    return obj;
}

SceneObject* World::createDormant(const std::string& name, SceneObject* parent) {
    SceneObject* obj = createObject(name, parent);
    obj->dormant_ = true;
    return obj;
}

void World::activateNew(SceneObject* root) {
    std::vector<SceneObject*> tree;
    // Inactive objects are included: with the flag left on one of them, a later setActive() would
    // not wake it.
    root->collectInChildren(tree, true);
    for (auto* o : tree) o->dormant_ = false;
    if (root->activeInHierarchy()) awakeAndEnable(root);
}

std::vector<SceneObject*> World::allObjects(bool includeInactive) const {
    std::vector<SceneObject*> out;
    out.reserve(objects_.size());
    for (auto* r : roots_)
        if (includeInactive || r->activeSelf_) r->collectInChildren(out, includeInactive);
    return out;
}

// With a slash, the first name may match an active object at any depth, and each match is tried
// until the rest of the path leads to an active object.
SceneObject* World::find(const std::string& nameOrPath) const {
    if (nameOrPath.find('/') != std::string::npos) {
        std::string first = nameOrPath.substr(0, nameOrPath.find('/'));
        std::string rest = nameOrPath.substr(nameOrPath.find('/') + 1);
        for (auto* o : allObjects(false)) {
            if (o->name_ != first) continue;
            SceneObject* hit = o->find(rest);
            if (hit && hit->activeInHierarchy()) return hit;
        }
        return nullptr;
    }
    for (auto* o : allObjects(false))
        if (o->name_ == nameOrPath) return o;
    return nullptr;
}

SceneObject* World::findWithTag(const std::string& tag) const {
    for (auto* o : allObjects(false))
        if (o->tag_ == tag) return o;
    return nullptr;
}

std::vector<SceneObject*> World::findAllWithTag(const std::string& tag) const {
    std::vector<SceneObject*> out;
    for (auto* o : allObjects(false))
        if (o->tag_ == tag) out.push_back(o);
    return out;
}

void World::onAttach(Component* c) {
    c->engineState().serial = ++serial_;
    components_.push_back(c);
    sortedDirty_ = true;
    SceneObject* o = c->object();
    if (o->dormant_ || !o->activeInHierarchy()) return;
    auto& st = c->engineState();
    st.awoken = true;
    c->awake();
    // Checked again after awake(), which may have destroyed, disabled or already enabled the
    // component, or switched its object off.
    if (!st.destroyed && c->enabled() && !st.enabledCalled && o->activeInHierarchy()) {
        st.enabledCalled = true;
        c->onEnable();
    }
}

void World::awakeAndEnable(SceneObject* obj) {
    if (obj->destroyed_ || !obj->activeInHierarchy()) return;
    // Copy: awake may add components.
    std::vector<Component*> comps;
    for (auto& c : obj->components_) comps.push_back(c.get());
    // Each component gets awake() and onEnable() before the next one has its turn. A callback may
    // switch the object off, which ends the walk, children included.
    for (auto* c : comps) {
        auto& st = c->engineState();
        if (st.destroyed) continue;
        if (!st.awoken) {
            st.awoken = true;
            c->awake();
        }
        if (!obj->activeInHierarchy()) return;
        if (!st.destroyed && c->enabled() && !st.enabledCalled) {
            st.enabledCalled = true;
            c->onEnable();
        }
        if (!obj->activeInHierarchy()) return;
    }
    std::vector<SceneObject*> kids = obj->children_;
    for (auto* k : kids)
        if (k->activeSelf_ && !k->dormant_) awakeAndEnable(k);
}

void World::disableTree(SceneObject* obj) {
    std::vector<Component*> comps;
    for (auto& c : obj->components_) comps.push_back(c.get());
    auto* sched = RoutineScheduler::current();
    for (auto* c : comps) {
        auto& st = c->engineState();
        if (sched) sched->stopAllOf(c);
        if (st.enabledCalled) {
            st.enabledCalled = false;
            c->onDisable();
        }
    }
    std::vector<SceneObject*> kids = obj->children_;
    for (auto* k : kids)
        if (k->activeSelf_) disableTree(k);
}

void World::onActiveChanged(SceneObject* obj, bool was) {
    bool now = obj->activeInHierarchy();
    if (now && !was)
        awakeAndEnable(obj);
    else if (!now && was)
        disableTree(obj);
}

void World::onEnabledChanged(Component* c) {
    auto& st = c->engineState();
    SceneObject* o = c->object();
    if (st.destroyed || !o || o->dormant_ || !o->activeInHierarchy() || !st.awoken) return;
    if (c->enabled() && !st.enabledCalled) {
        st.enabledCalled = true;
        c->onEnable();
    } else if (!c->enabled() && st.enabledCalled) {
        st.enabledCalled = false;
        c->onDisable();
    }
}

std::vector<SceneObject*>& World::siblingsOf(SceneObject* obj) {
    return obj->parent_ ? obj->parent_->children_ : roots_;
}

void World::reparent(SceneObject* obj, SceneObject* newParent, int index) {
    bool was = obj->activeInHierarchy();
    auto& oldList = siblingsOf(obj);
    oldList.erase(std::remove(oldList.begin(), oldList.end(), obj), oldList.end());
    obj->parent_ = newParent;
    // Looked up again: the list depends on parent_, which has just changed.
    auto& newList = siblingsOf(obj);
    if (index < 0 || index > static_cast<int>(newList.size()))
        newList.push_back(obj);
    else
        newList.insert(newList.begin() + index, obj);
    if (!obj->dormant_) onActiveChanged(obj, was);
}

void World::setSiblingIndex(SceneObject* obj, int index) {
    auto& list = siblingsOf(obj);
    list.erase(std::remove(list.begin(), list.end(), obj), list.end());
    // Clamped after the removal: of three siblings two are left, so 1 << 30 becomes 2, the end.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, obj);
}

void World::runStartsAndUpdates() {
    if (sortedDirty_) {
        // Destruction leaves null slots, dropped here before sorting since the comparison
        // dereferences each entry. The stable sort keeps equal execution orders in attach order.
        components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
        sorted_ = components_;
        std::stable_sort(sorted_.begin(), sorted_.end(),
                         [](Component* a, Component* b) { return a->executionOrder() < b->executionOrder(); });
        sortedDirty_ = false;
    }
    // Snapshot: components added during this phase start next frame.
    std::vector<Component*> snapshot = sorted_;
    auto eligible = [](Component* c) {
        auto& st = c->engineState();
        return !st.destroyed && st.enabledCalled && c->enabled() && c->object()->activeInHierarchy();
    };
    // Due start() calls all run before the first update(). Eligibility is tested per call, as an
    // earlier callback may have disabled or destroyed a later component. One that is enabled after
    // its turn here waits for the next frame.
    for (auto* c : snapshot) {
        if (eligible(c) && !c->engineState().started) {
            c->engineState().started = true;
            c->start();
        }
    }
    for (auto* c : snapshot)
        if (eligible(c) && c->engineState().started) c->update();
    updatedSnapshot_ = std::move(snapshot);
}

void World::runLateUpdates() {
    for (auto* c : updatedSnapshot_) {
        auto& st = c->engineState();
        if (!st.destroyed && st.started && st.enabledCalled && c->enabled() && c->object()->activeInHierarchy())
            c->lateUpdate();
    }
    updatedSnapshot_.clear();
}

void World::broadcastPause(bool paused) {
    for (auto* o : allObjects(false))
        for (auto& c : o->components_)
            if (c->engineState().enabledCalled) c->onApplicationPause(paused);
}

void World::broadcastFocus(bool focused) {
    for (auto* o : allObjects(false))
        for (auto& c : o->components_)
            if (c->engineState().enabledCalled) c->onApplicationFocus(focused);
}

void World::destroy(SceneObject* obj, float delaySeconds) {
    if (!obj || obj->destroyed_) return;
    // Time::time() is scaled, so a delay does not run out while the time scale is 0. The same
    // object may be queued twice, as its flag is only set once it is really destroyed.
    pendingDestroys_.push_back({obj, nullptr, Time::time() + std::max(0.0f, delaySeconds)});
}

void World::destroy(Component* c) {
    if (!c || c->engineState().destroyed) return;
    c->engineState().destroyPending = true;
    pendingDestroys_.push_back({nullptr, c, Time::time()});
}

void World::processDestroys(double now) {
    // Destroying may queue more; loop until nothing due is left.
    for (int guard = 0; guard < 64; ++guard) {
        std::vector<Pending> due, later;
        for (auto& p : pendingDestroys_) (p.at <= now + 1e-6 ? due : later).push_back(p);
        if (due.empty()) break;
        // Put back before any callback runs, so that destroys requested by callbacks are appended
        // and seen in the next round. After 64 rounds the rest stays queued for the next call.
        pendingDestroys_ = std::move(later);
        for (auto& p : due) {
            if (p.obj) {
                // An earlier entry may have taken this object along, as a child or a duplicate;
                // only the address is looked up.
                if (objects_.count(p.obj)) destroyNow(p.obj);
            } else if (p.comp) {
                destroyComponentNow(p.comp);
            }
        }
    }
}

void World::destroyComponentNow(Component* c) {
    // The pointer may already be gone with its object.
    bool found = false;
    // Compares addresses only; c is not dereferenced until it is found in a living object.
    for (auto& [ptr, obj] : objects_) {
        for (auto& owned : obj->components_)
            if (owned.get() == c) found = true;
        if (found) break;
    }
    if (!found || c->engineState().destroyed) return;
    auto& st = c->engineState();
    if (auto* s = RoutineScheduler::current()) s->stopAllOf(c);
    if (st.enabledCalled) {
        st.enabledCalled = false;
        c->onDisable();
    }
    st.destroyed = true;
    if (st.awoken) c->onDestroy();
    SceneObject* o = c->object();
    // Blanked rather than erased; runStartsAndUpdates() compacts the list. The last step frees the
    // component, so nothing may use c after it.
    std::replace(components_.begin(), components_.end(), c, static_cast<Component*>(nullptr));
    sortedDirty_ = true;
    std::erase_if(o->components_, [c](const std::unique_ptr<Component>& u) { return u.get() == c; });
}

void World::destroyNow(SceneObject* obj) { destroyManyNow({obj}); }

// Three passes over every doomed object, so no lifecycle call sees an object already freed:
// every onDisable, then every onDestroy, then the objects go.
void World::destroyManyNow(const std::vector<SceneObject*>& doomedRoots) {
    // A copy is needed: destroyAll() passes roots_ itself, which loses its entries further down.
    std::vector<SceneObject*> roots;
    for (auto* r : doomedRoots)
        if (r && !r->destroyed_ && objects_.count(r)) roots.push_back(r);
    for (auto* r : roots)
        if (!r->destroyed_ && r->activeInHierarchy() && !r->dormant_) disableTree(r);
    // Collected after onDisable has run, so changes it made to the hierarchy are taken into
    // account.
    std::vector<SceneObject*> tree;
    for (auto* r : roots)
        if (!r->destroyed_) r->collectInChildren(tree, true);
    // Marked for the whole tree before the first onDestroy, so lookups and Weak::get() already
    // treat the doomed objects as gone.
    for (auto* o : tree) o->destroyed_ = true;
    auto* sched = RoutineScheduler::current();
    for (auto* o : tree) {
        // By index, with the size read each time, because onDestroy may attach components to this
        // object.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            auto& st = c->engineState();
            if (sched) sched->stopAllOf(c);
            if (st.destroyed) continue;
            st.destroyed = true;
            if (st.awoken) c->onDestroy();
        }
    }
    // Only the roots need unlinking; descendants go together with the lists that hold them.
    for (auto* r : roots) {
        auto& list = siblingsOf(r);
        list.erase(std::remove(list.begin(), list.end(), r), list.end());
    }
    std::set<const SceneObject*> gone(tree.begin(), tree.end());
    std::set<const Component*> goneComps;
    for (auto* o : tree)
        for (auto& c : o->components_) goneComps.insert(c.get());
    std::replace_if(
        components_.begin(), components_.end(), [&](Component* c) { return goneComps.count(c) > 0; },
        static_cast<Component*>(nullptr));
    sortedDirty_ = true;
    std::erase_if(pendingDestroys_, [&](const Pending& p) {
        return (p.obj && gone.count(p.obj)) || (p.comp && goneComps.count(p.comp));
    });
    // Children come after their parents in the tree, so going backwards frees them first.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) objects_.erase(*it);
}

void World::destroyUnkept() {
    std::vector<SceneObject*> doomed;
    // Only roots are tested: a kept flag on an object that has since been given a parent has no
    // effect.
    for (auto* r : roots_)
        if (!r->kept_) doomed.push_back(r);
    destroyManyNow(doomed);
}

void World::destroyAll() {
    destroyManyNow(roots_);
    pendingDestroys_.clear();
}

}  // namespace eng
