#pragma once
// Base of every behaviour and every visual on a scene object.
//
// Lifecycle, called by the engine on the main thread:
//   awake()        once, when the object is first active in the hierarchy (at creation if it is)
//   onEnable()     each time the component becomes active and enabled (right after awake the first time)
//   start()        once, before the first update() of the component (in the update phase of the
//                  first frame that begins with it active and enabled)
//   update()       every frame while active and enabled, in executionOrder() then creation order
//   lateUpdate()   every frame, after routines and 2D contacts
//   onDisable()    each time it stops being active and enabled (also before onDestroy)
//   onDestroy()    once, when the object or the component is destroyed (only if awake ran)
//   onApplicationPause(paused) / onApplicationFocus(focused): to every active component
//   onTriggerEnter2D / Stay2D / Exit2D(other): 2D contacts of a pick shape on the same object
#include <any>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectId.h"
#include "engine/core/Routine.h"

namespace eng {

class SceneObject;
class Collider2D;
class DrawList;
struct DrawLayer;

class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The registered type name ("Image", "PuzzleGameManager"); set by ENG_COMPONENT.
    virtual const char* typeName() const = 0;
    // Lists the fields a file may set; overriders call their base first.
    virtual void reflect(Fields& f);

    SceneObject* object() const { return object_; }
    // This component's id (see engine/core/Weak.h); stale once it is destroyed.
    ObjectId id() const { return id_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    T* getComponent() const;

    // Routines run on this component; see Routine.h for timing.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    bool isRoutineRunning(RoutineHandle handle) const;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationFocus(bool /*focused*/) {}
    virtual void onTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void onTriggerStay2D(Collider2D* /*other*/) {}
    virtual void onTriggerExit2D(Collider2D* /*other*/) {}

    // Lower runs earlier in the update and late-update phases (input frameworks use negative values).
    virtual int executionOrder() const { return 0; }

    // Drawing: components that draw set drawable in their constructor and add items in draw().
    bool isDrawable() const { return drawable_; }
    virtual void draw(DrawList& /*list*/) {}
    // Called while the frame's draw list is collected, before the object's children: a component
    // that opens a layer (canvas) or narrows it (mask, group transparency) edits `layer` and returns
    // true; the engine pops it after the subtree.
    virtual bool pushDrawLayer(DrawLayer& /*layer*/) { return false; }
    // The text the component shows, if it shows one (for automation and tests).
    virtual const std::string* shownText() const { return nullptr; }

    // The engine's bookkeeping; not for game code.
    struct EngineState {
        bool awoken = false;
        bool started = false;
        bool enabledCalled = false;  // onEnable ran and onDisable has not yet
        bool destroyed = false;
        bool destroyPending = false;
        uint64_t serial = 0;
    };
    EngineState& engineState() { return state_; }
    void attach(SceneObject* obj) { object_ = obj; }

protected:
    void setDrawable(bool d) { drawable_ = d; }

private:
    SceneObject* object_ = nullptr;
    ObjectId id_;
    bool enabled_ = true;
    bool drawable_ = false;
    EngineState state_;
};

// Registry of component types by name, for scene and template files.
class ComponentRegistry {
public:
    using Factory = Component* (*)();
    static void add(const std::string& name, Factory factory);
    static Component* create(const std::string& name);
    static bool has(const std::string& name);
    static std::vector<std::string> names();
};

template <class T>
struct ComponentRegistrar {
    explicit ComponentRegistrar(const char* name) {
        ComponentRegistry::add(
            name, +[]() -> Component* { return new T(); });
    }
};

}  // namespace eng

// In the class body: declares the type name.
#define ENG_COMPONENT(Type)                         \
public:                                             \
    static constexpr const char* kTypeName = #Type; \
    const char* typeName() const override { return kTypeName; }

// In one .cpp, at namespace scope: registers the type for files under its ENG_COMPONENT name.
#define ENG_CONCAT_INNER(a, b) a##b
#define ENG_CONCAT(a, b) ENG_CONCAT_INNER(a, b)
#define ENG_REGISTER_COMPONENT(Type) \
    static ::eng::ComponentRegistrar<Type> ENG_CONCAT(engRegistrar_, __COUNTER__) { Type::kTypeName }

#include "engine/core/SceneObject.h"
