/*
 * Implements a scene tree whose structural changes (creation, destruction, reparenting, sibling
 * order) are passed to the World, while queries walk parent_ and children_ directly. World
 * placement and rectangles are not cached: they are recomputed from local values up the parent
 * chain on each call. World setters work backwards, turning the wanted value into a local one
 * against the current parent, so they must run after a parent change. Rectangle layout feeds into
 * the transform through localPosition().
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

SceneObject::SceneObject(World* world, std::string name)
    : world_(world), name_(std::move(name)), id_(ObjectIds::acquire(this)) {
    serial_ = world ? world->nextSerial() : 0;
}

SceneObject::~SceneObject() { ObjectIds::release(id_); }

SceneObject* SceneObject::create(const std::string& name, SceneObject* parent) {
    // The parent's world wins over the current one, so a child is created in the same world as its
    // parent.
    World* w = parent ? parent->world_ : World::current();
    if (!w) {
        Log::error("SceneObject::create without a running engine: " + name);
        return nullptr;
    }
    return w->createObject(name, parent);
}

SceneObject* SceneObject::createRect(const std::string& name, SceneObject* parent, const RectData& rect) {
    SceneObject* o = create(name, parent);
    // The non-const rect() also sets hasRect_, so this assignment is what turns the object into a
    // UI one.
    if (o) o->rect() = rect;
    return o;
}

void SceneObject::destroy(SceneObject* obj, float delaySeconds) {
    if (obj && obj->world_) obj->world_->destroy(obj, delaySeconds);
}

void SceneObject::destroy(Component* component) {
    if (component && component->object() && component->object()->world_)
        component->object()->world_->destroy(component);
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    // Only this object's destroyed_ flag counts here; the loop looks at the ancestors' active
    // flags alone.
    return !destroyed_;
}

void SceneObject::setActive(bool active) {
    if (active == activeSelf_ || destroyed_) return;
    // Taken before the flag changes, so the World can tell a real change from one hidden by an
    // inactive ancestor.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    if (world_ && !dormant_) world_->onActiveChanged(this, was);
}

// The flag goes on whichever object is root now. isKept() asks the root at the time of its call,
// so moving the object under another root can change the answer.
void SceneObject::dontDestroyOnLoad() { root()->kept_ = true; }

bool SceneObject::isKept() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->kept_;
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

void SceneObject::setParent(SceneObject* newParent, bool worldPositionStays) {
    // Refusing a descendant as parent keeps the hierarchy free of cycles, which would make the
    // loops over parent_ endless. isChildOf() does not count the object itself, hence the separate
    // test.
    if (newParent == parent_ || newParent == this || (newParent && newParent->isChildOf(this))) return;
    // World values are read before reparent(), since afterwards the same calls would go through
    // the new parent.
    Vec3 worldPos = position();
    float worldRot = rotation();
    Vec3 worldScale = lossyScale();
    if (world_) world_->reparent(this, newParent, -1);
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // A parent scale near zero cannot be divided out, so the world scale is then used as the
        // local one. Otherwise world scale 3 under a parent scaled 2 gives local 1.5.
        auto safeDiv = [](float a, float b) { return std::fabs(b) < 1e-9f ? a : a / b; };
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
}

SceneObject* SceneObject::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int SceneObject::siblingIndex() const {
    // Roots have no parent list and are looked up among the World's roots. An object with neither
    // parent nor world is not found and gets 0.
    const auto& sib = parent_ ? parent_->children_ : (world_ ? world_->roots() : children_);
    auto it = std::find(sib.begin(), sib.end(), this);
    return it == sib.end() ? 0 : static_cast<int>(it - sib.begin());
}

void SceneObject::setSiblingIndex(int index) {
    if (world_) world_->setSiblingIndex(this, index);
}

SceneObject* SceneObject::find(const std::string& path) const {
    const SceneObject* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const SceneObject* next = nullptr;
        // The first live child with the name is taken and never reconsidered: for "a/b" with two
        // children named "a", only the first is searched for "b".
        for (auto* c : cur->children_)
            if (!c->destroyed_ && c->name_ == part) {
                next = c;
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<SceneObject*>(cur == this ? nullptr : cur);
}

bool SceneObject::isChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

std::string SceneObject::path() const {
    std::string p = name_;
    for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

SceneObject* SceneObject::parentRectObject() const {
    // Anchors take effect only when both objects have rectangles; otherwise the size is sizeDelta
    // alone and the position is the stored localPosition_.
    return (hasRect_ && parent_ && parent_->hasRect_) ? parent_ : nullptr;
}

Vec2 SceneObject::rectSize() const {
    if (const SceneObject* p = parentRectObject()) {
        Vec2 ps = p->rectSize();
        // The anchors' share of the parent plus sizeDelta: parent width 800, anchors 0.25 to 0.75
        // and sizeDelta 20 give 400 + 20 = 420.
        return Vec2{ps.x * (rect_.anchorMax.x - rect_.anchorMin.x), ps.y * (rect_.anchorMax.y - rect_.anchorMin.y)} +
               rect_.sizeDelta;
    }
    return rect_.sizeDelta;
}

Rect SceneObject::rectLocal() const {
    Vec2 s = rectSize();
    return {-rect_.pivot.x * s.x, -rect_.pivot.y * s.y, s.x, s.y};
}

void SceneObject::setRectSize(Vec2 size) {
    Vec2 base{0, 0};
    if (const SceneObject* p = parentRectObject()) {
        Vec2 ps = p->rectSize();
        base = {ps.x * (rect_.anchorMax.x - rect_.anchorMin.x), ps.y * (rect_.anchorMax.y - rect_.anchorMin.y)};
    }
    // The inverse of rectSize(): with an anchored share of 400, asking for width 500 stores a
    // sizeDelta of 100.
    rect().sizeDelta = size - base;
}

void SceneObject::worldCorners(Vec2 out[4]) const {
    Rect r = rectLocal();
    Affine m = localToWorld();
    out[0] = m.apply({r.x, r.y});
    out[1] = m.apply({r.x, r.y + r.h});
    out[2] = m.apply({r.x + r.w, r.y + r.h});
    out[3] = m.apply({r.x + r.w, r.y});
}

Vec3 SceneObject::localPosition() const {
    if (const SceneObject* p = parentRectObject()) {
        Rect pr = p->rectLocal();
        Vec2 ps{pr.w, pr.h};
        Vec2 aMin{pr.x + ps.x * rect_.anchorMin.x, pr.y + ps.y * rect_.anchorMin.y};
        Vec2 aMax{pr.x + ps.x * rect_.anchorMax.x, pr.y + ps.y * rect_.anchorMax.y};
        // The pivot picks a point between the anchors, in the parent's local space. Parent width
        // 800 with pivot 0.5 starts at -400; anchors 0.25 and 0.75 fall at -200 and 200; pivot 0
        // picks -200, and anchoredPosition 10 makes the local x -190.
        Vec2 ref{aMin.x + (aMax.x - aMin.x) * rect_.pivot.x, aMin.y + (aMax.y - aMin.y) * rect_.pivot.y};
        Vec2 lp = ref + rect_.anchoredPosition;
        return {lp.x, lp.y, localPosition_.z};
    }
    return localPosition_;
}

void SceneObject::setLocalPosition(Vec3 p) {
    if (parentRectObject()) {
        Vec3 cur = localPosition();
        // Moves by the difference, so the anchors stay as they are: going from local x 10 to 25
        // adds 15 to anchoredPosition.
        rect_.anchoredPosition += Vec2{p.x - cur.x, p.y - cur.y};
        localPosition_.z = p.z;
        return;
    }
    localPosition_ = p;
}

Affine SceneObject::localMatrix() const {
    Vec3 lp = localPosition();
    return Affine::trs({lp.x, lp.y}, localRotation_, {localScale_.x, localScale_.y});
}

Affine SceneObject::localToWorld() const {
    Affine m = localMatrix();
    // Each ancestor multiplies on the left, so a point passes through the object's own matrix
    // first and the root's last.
    for (const SceneObject* o = parent_; o; o = o->parent_) m = o->localMatrix() * m;
    return m;
}

Vec3 SceneObject::position() const {
    Vec3 lp = localPosition();
    if (!parent_) return lp;
    Vec2 w = parent_->localToWorld().apply({lp.x, lp.y});
    float z = lp.z;
    // The affine covers x and y only, so z is summed separately, untouched by scale or rotation;
    // setPosition() subtracts the same sum.
    for (const SceneObject* o = parent_; o; o = o->parent_) z += o->localPosition().z;
    return {w.x, w.y, z};
}

void SceneObject::setPosition(Vec3 p) {
    if (!parent_) {
        setLocalPosition(p);
        return;
    }
    Vec2 l = parent_->worldToLocal().apply({p.x, p.y});
    float pz = parent_->position().z;
    setLocalPosition({l.x, l.y, p.z - pz});
}

float SceneObject::rotation() const {
    float r = localRotation_;
    for (const SceneObject* o = parent_; o; o = o->parent_) r += o->localRotation_;
    return r;
}

void SceneObject::setRotation(float degrees) { localRotation_ = degrees - (parent_ ? parent_->rotation() : 0.0f); }

Vec3 SceneObject::lossyScale() const {
    Vec3 s = localScale_;
    // A plain product per axis that ignores rotation between the levels.
    for (const SceneObject* o = parent_; o; o = o->parent_)
        s = {s.x * o->localScale_.x, s.y * o->localScale_.y, s.z * o->localScale_.z};
    return s;
}

Component* SceneObject::addComponentByName(const std::string& typeName) {
    Component* c = ComponentRegistry::create(typeName);
    if (!c) {
        Log::error("Unknown component type: " + typeName);
        return nullptr;
    }
    attachComponent(c);
    return c;
}

void SceneObject::attachComponent(Component* c) {
    // The component gets its object and its place in components_, which owns it from then on,
    // before the World hears of it.
    c->attach(this);
    components_.emplace_back(c);
    if (world_) world_->onAttach(c);
}

void SceneObject::collectInChildren(std::vector<SceneObject*>& out, bool includeInactive) const {
    // A destroyed object drops out with its whole subtree, even when inactive ones are included.
    // Parents are added before their children, so getComponentInChildren() tries this object
    // first.
    if (destroyed_ || (!includeInactive && !activeInHierarchy())) return;
    out.push_back(const_cast<SceneObject*>(this));
    for (auto* c : children_)
        if (includeInactive || c->activeSelf_) c->collectInChildren(out, includeInactive);
}

}  // namespace eng
