/*
 * Stores callbacks by event type and runs the matching ones through run(), which loops over a copy
 * of the list because a callback may add, remove or clear entries meanwhile.
 */
#include "engine/ui/EventTrigger.h"

#include <memory>

namespace eng {

ENG_REGISTER_COMPONENT(EventTrigger);

int EventTrigger::add(UiEventType type, Callback callback) {
    if (!callback) return 0;
    // Ids start at 1, which leaves 0 to mean that an empty callback was rejected.
    int id = ++nextId_;
    entries_.push_back({id, type, std::make_shared<Callback>(std::move(callback))});
    return id;
}

bool EventTrigger::remove(int id) {
    auto n = std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    return n > 0;
}

void EventTrigger::clear() { entries_.clear(); }

int EventTrigger::entryCount(UiEventType type) const {
    int n = 0;
    for (auto& e : entries_)
        if (e.type == type) ++n;
    return n;
}

void EventTrigger::run(UiEventType type, PointerEventData& data) {
    // Entries that a callback adds are not in this copy, so the current run skips them.
    std::vector<Entry> snapshot = entries_;
    for (auto& e : snapshot) {
        if (e.type != type) continue;
        bool present = false;
        for (auto& cur : entries_) present = present || cur.id == e.id;
        if (!present) continue;  // removed by an earlier entry of this event
        Callback fn = *e.fn;
        fn(data);
    }
}

}  // namespace eng
