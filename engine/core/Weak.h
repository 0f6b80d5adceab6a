#pragma once
// eng::Weak<T>: a reference to a scene object or component (T is SceneObject or a Component type)
// that may outlive it. get() gives the object while it lives and null from the moment it is
// destroyed (SceneObject::destroy, a scene change, its engine going away), in constant time; it
// never dangles. Keep a Weak, not a raw pointer, wherever a reference lives past the current
// frame. Main thread only.
//
//     eng::Weak<Puzzle> held = piece;      // from a pointer (null is fine)
//     if (Puzzle* p = held.get()) ...      // live
//     held.id()                            // the plain id, e.g. as a map key
#include <type_traits>

#include "engine/core/ObjectId.h"
#include "engine/core/SceneObject.h"

namespace eng {

template <class T>
class Weak {
public:
    Weak() = default;
    Weak(T* target) : id_(target ? target->id() : ObjectId{}) {}  // NOLINT: implicit by design

    T* get() const {
        static_assert(std::is_same_v<T, SceneObject> || std::is_base_of_v<Component, T>,
                      "Weak refers to scene objects and components");
        void* p = ObjectIds::resolve(id_);
        if (!p) return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>) {
            auto* o = static_cast<SceneObject*>(p);
            return o->isDestroyed() ? nullptr : o;
        } else {
            auto* c = static_cast<Component*>(p);
            return c->engineState().destroyed ? nullptr : static_cast<T*>(c);
        }
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }
    // Same id (a stale Weak equals another stale Weak of the same object only).
    bool operator==(const Weak& o) const { return id_ == o.id_; }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    ObjectId id_;
};

}  // namespace eng
