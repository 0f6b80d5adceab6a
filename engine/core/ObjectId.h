#pragma once
// Object ids: every scene object and component gets one when it is made. An id is a plain value
// (copy it, compare it, keep it past the frame, use it as a map key); ObjectIds::resolve() turns
// the id of a live object into its address and any other id into null, in constant time. An id
// never comes back to life: the slot of a deleted object is reused only with a new generation.
// Main thread only. Game code holds eng::Weak<T> (engine/core/Weak.h), which wraps an id.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace eng {

struct ObjectId {
    uint32_t index = 0;  // 0: no object
    uint32_t generation = 0;

    explicit operator bool() const { return index != 0; }
    bool operator==(const ObjectId&) const = default;
    bool operator<(const ObjectId& o) const { return index != o.index ? index < o.index : generation < o.generation; }
};

class ObjectIds {
public:
    // A new id for `target` (non-null); the engine calls it from the object's constructor.
    static ObjectId acquire(void* target);
    // Ends the id: it resolves to null from now on. Ids already released are ignored.
    static void release(ObjectId id);
    // The address the id was acquired for, or null when the id is null, stale or unknown.
    static void* resolve(ObjectId id);
    static size_t liveCount();
};

}  // namespace eng

template <>
struct std::hash<eng::ObjectId> {
    size_t operator()(const eng::ObjectId& id) const noexcept {
        return std::hash<uint64_t>{}((uint64_t{id.generation} << 32) | id.index);
    }
};
