#pragma once
// Scene objects: a name, a tag, an active flag, a place in the hierarchy, a transform, an optional
// UI rectangle and components. Objects are owned by the World; game code holds raw pointers that
// stay valid until the end of the frame in which the object is destroyed.
//
// Transform: local position (z is kept but only orders nothing), rotation about z in degrees, scale.
// UI rectangle (when hasRect()): anchors, pivot, anchored position and size delta relative to the
// parent's rectangle; while both the object and its parent have rectangles, the local position's
// x and y are derived from them (setting the local position moves the anchored position).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class World;

struct RectData {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
};

class SceneObject {
public:
    // Creates an object in the world of the running engine, under parent (world placement kept at
    // the origin) or at the root. Active, no components.
    static SceneObject* create(const std::string& name, SceneObject* parent = nullptr);
    // The same with a UI rectangle, for UI built in code:
    //     SceneObject::createRect("fade", root, {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}});
    static SceneObject* createRect(const std::string& name, SceneObject* parent, const RectData& rect);
    // Destroys at the end of the frame, or after `delaySeconds` of scaled time. Null is ignored.
    static void destroy(SceneObject* obj, float delaySeconds = 0);
    static void destroy(Component* component);

    ~SceneObject();

    const std::string& name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& tag() const { return tag_; }
    void setTag(const std::string& t) { tag_ = t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);
    bool isDestroyed() const { return destroyed_; }

    // Kept across scene changes; applies to the object's root.
    void dontDestroyOnLoad();
    bool isKept() const;

    // Hierarchy
    SceneObject* parent() const { return parent_; }
    SceneObject* root();
    void setParent(SceneObject* newParent, bool worldPositionStays = true);
    const std::vector<SceneObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    SceneObject* child(int index) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling() { setSiblingIndex(1 << 30); }
    // Child by name, or a "/"-separated path of names below this object; inactive ones too.
    SceneObject* find(const std::string& path) const;
    bool isChildOf(const SceneObject* ancestor) const;
    std::string path() const;  // names from the root, joined by "/"

    // Transform
    Vec3 localPosition() const;
    void setLocalPosition(Vec3 p);
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees) { localRotation_ = degrees; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 position() const;
    void setPosition(Vec3 p);
    float rotation() const;
    void setRotation(float degrees);
    Vec3 lossyScale() const;
    void translate(Vec3 delta) { setPosition(position() + delta); }
    Affine localMatrix() const;
    Affine localToWorld() const;
    Affine worldToLocal() const { return localToWorld().inverse(); }

    // UI rectangle
    bool hasRect() const { return hasRect_; }
    void setHasRect(bool r) { hasRect_ = r; }
    RectData& rect() {
        hasRect_ = true;
        return rect_;
    }
    const RectData& rect() const { return rect_; }
    Vec2 anchoredPosition() const { return rect_.anchoredPosition; }
    void setAnchoredPosition(Vec2 p) { rect().anchoredPosition = p; }
    Vec2 sizeDelta() const { return rect_.sizeDelta; }
    void setSizeDelta(Vec2 s) { rect().sizeDelta = s; }
    // The rectangle's size and its local rectangle (pivot at the local origin).
    Vec2 rectSize() const;
    Rect rectLocal() const;
    // Sets the size keeping the anchors (sizeDelta adapts to stretched anchors).
    void setRectSize(Vec2 size);
    // The four corners of the rectangle in world space: bottom-left, top-left, top-right, bottom-right.
    void worldCorners(Vec2 out[4]) const;

    // Components
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        T* c = new T(std::forward<Args>(args)...);
        attachComponent(c);
        return c;
    }
    Component* addComponentByName(const std::string& typeName);
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->engineState().destroyed) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->engineState().destroyed) out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    World* world() const { return world_; }
    // This object's id (see engine/core/Weak.h); stale once it is destroyed.
    ObjectId id() const { return id_; }
    uint64_t serial() const { return serial_; }

    // Engine bookkeeping.
    void attachComponent(Component* c);

private:
    friend class World;
    SceneObject(World* world, std::string name);
    void collectInChildren(std::vector<SceneObject*>& out, bool includeInactive) const;
    SceneObject* parentRectObject() const;

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool kept_ = false;
    bool dormant_ = false;  // being built from a file: components wait for activateNew
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    bool hasRect_ = false;
    RectData rect_;
    std::vector<std::unique_ptr<Component>> components_;
    uint64_t serial_ = 0;
    ObjectId id_;
};

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    std::vector<SceneObject*> objs;
    collectInChildren(objs, includeInactive);
    for (auto* o : objs)
        if (auto* c = o->getComponent<T>()) return c;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<SceneObject*> objs;
    collectInChildren(objs, includeInactive);
    std::vector<T*> out;
    for (auto* o : objs)
        for (auto* c : o->getComponents<T>()) out.push_back(c);
    return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (auto* c = o->getComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::getComponent() const {
    return object_ ? object_->getComponent<T>() : nullptr;
}

}  // namespace eng
