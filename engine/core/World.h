#pragma once
// All loaded scene objects of one engine, their lifecycle calls and deferred destruction.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/SceneObject.h"

namespace eng {

class World {
public:
    World();
    ~World();

    static World* current();  // the running engine's world (null without one)

    // A new object, active, at the root (or under parent) and not yet awake: callers that build
    // a hierarchy first and activate it afterwards use createDormant + activateNew.
    SceneObject* createObject(const std::string& name, SceneObject* parent = nullptr);
    SceneObject* createDormant(const std::string& name, SceneObject* parent);
    // Runs awake/onEnable for the freshly built hierarchy under root (if active in hierarchy).
    void activateNew(SceneObject* root);

    const std::vector<SceneObject*>& roots() const { return roots_; }
    // Every live object, parents before children, in hierarchy order.
    std::vector<SceneObject*> allObjects(bool includeInactive = true) const;

    // Active objects only. The name may be a "/"-separated path ("Canvas/Panel/Button").
    SceneObject* find(const std::string& nameOrPath) const;
    SceneObject* findWithTag(const std::string& tag) const;
    std::vector<SceneObject*> findAllWithTag(const std::string& tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (auto* o : allObjects(includeInactive))
            if (auto* c = o->getComponent<T>()) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* o : allObjects(includeInactive))
            for (auto* c : o->getComponents<T>()) out.push_back(c);
        return out;
    }

    void destroy(SceneObject* obj, float delaySeconds);
    void destroy(Component* c);
    // Destroys every object not kept across scene changes, at once (used by scene switches).
    void destroyUnkept();
    void destroyAll();

    // Frame phases.
    void runStartsAndUpdates();
    void runLateUpdates();
    void processDestroys(double scaledTime);
    void broadcastPause(bool paused);
    void broadcastFocus(bool focused);

    // Lifecycle plumbing used by SceneObject/Component.
    void onAttach(Component* c);
    void onActiveChanged(SceneObject* obj, bool wasActiveInHierarchy);
    void onEnabledChanged(Component* c);
    void reparent(SceneObject* obj, SceneObject* newParent, int index);
    void setSiblingIndex(SceneObject* obj, int index);

    size_t objectCount() const { return objects_.size(); }
    uint64_t nextSerial() { return ++serial_; }

private:
    void awakeAndEnable(SceneObject* obj);
    void disableTree(SceneObject* obj);
    void destroyNow(SceneObject* obj);
    void destroyManyNow(const std::vector<SceneObject*>& roots);
    void destroyComponentNow(Component* c);
    std::vector<SceneObject*>& siblingsOf(SceneObject* obj);

    std::unordered_map<SceneObject*, std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<Component*> components_;  // creation order; null slots compacted when sorted
    std::vector<Component*> sorted_;      // by executionOrder, then creation
    std::vector<Component*> updatedSnapshot_;
    bool sortedDirty_ = true;
    struct Pending {
        SceneObject* obj;
        Component* comp;
        double at;
    };
    std::vector<Pending> pendingDestroys_;
    uint64_t serial_ = 0;
};

}  // namespace eng
