#include "engine/core/ObjectId.h"

#include <cassert>
#include <vector>

namespace eng {

namespace {
struct Slot {
    void* target = nullptr;
    uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty: the null id
    std::vector<uint32_t> free;
    size_t live = 0;
};
// Never destroyed: objects of an engine kept in a static (a harness, a tool) release their ids
// during static destruction, after a function-local table made later would already be gone.
Table& table() {
    static Table* t = new Table;
    return *t;
}
}  // namespace

ObjectId ObjectIds::acquire(void* target) {
    assert(target && "an id is made for an object");
    Table& t = table();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].target = target;
    ++t.live;
    return {index, t.slots[index].generation};
}

void ObjectIds::release(ObjectId id) {
    Table& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) return;
    Slot& s = t.slots[id.index];
    if (s.generation != id.generation || !s.target) return;
    s.target = nullptr;
    // A slot whose generation would wrap is retired rather than reused.
    if (++s.generation != 0) t.free.push_back(id.index);
    --t.live;
}

void* ObjectIds::resolve(ObjectId id) {
    const Table& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.generation == id.generation ? s.target : nullptr;
}

size_t ObjectIds::liveCount() { return table().live; }

}  // namespace eng
