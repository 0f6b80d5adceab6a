/*
 * Ties a component's lifetime to its id and its routines, and keeps the table that creates
 * components by type name. Routine calls go to the current scheduler and do nothing when there is
 * none, so they can be made during teardown.
 */
#include "engine/core/Component.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

Component::Component() : id_(ObjectIds::acquire(this)) {}

Component::~Component() {
    ObjectIds::release(id_);
    if (auto* s = RoutineScheduler::current()) s->stopAllOf(this);
}

void Component::reflect(Fields& f) { f.field("enabled", enabled_); }

void Component::setEnabled(bool enabled) {
    // Setting the same value returns early, so the world hears only of real changes.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_ && object_->world()) object_->world()->onEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy() && !state_.destroyed;
}

// Takes over the routine: if it is refused, its coroutine frame is destroyed here and an empty
// handle returned, so the caller must not resume it afterwards.
RoutineHandle Component::startRoutine(Routine routine) {
    auto* s = RoutineScheduler::current();
    if (!s || !object_ || !object_->activeInHierarchy() || state_.destroyed) {
        // A routine cannot start on an inactive object.
        if (routine.handle) routine.handle.destroy();
        Log::warning(std::string("Routine not started: ") + typeName() + " on an inactive object" +
                     (object_ ? " '" + object_->name() + "'" : ""));
        return {};
    }
    return s->start(this, routine);
}

void Component::stopRoutine(RoutineHandle handle) {
    if (auto* s = RoutineScheduler::current()) s->stop(handle);
}

void Component::stopAllRoutines() {
    if (auto* s = RoutineScheduler::current()) s->stopAllOf(this);
}

bool Component::isRoutineRunning(RoutineHandle handle) const {
    auto* s = RoutineScheduler::current();
    return s && s->isRunning(handle);
}

namespace {
std::map<std::string, ComponentRegistry::Factory>& registry() {
    // A function-local static is built on first use, so registrars running during static
    // initialization in other .cpp files find a ready map.
    static std::map<std::string, ComponentRegistry::Factory> r;
    return r;
}
}  // namespace

void ComponentRegistry::add(const std::string& name, Factory factory) { registry()[name] = factory; }

Component* ComponentRegistry::create(const std::string& name) {
    auto it = registry().find(name);
    // Null for an unknown name.
    return it == registry().end() ? nullptr : it->second();
}

bool ComponentRegistry::has(const std::string& name) { return registry().count(name) > 0; }

std::vector<std::string> ComponentRegistry::names() {
    std::vector<std::string> out;
    for (auto& [n, f] : registry()) out.push_back(n);
    return out;
}

}  // namespace eng
