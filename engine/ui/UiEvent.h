#pragma once
// A list of handlers that a UI control calls (a button's clicks, a toggle's value changes).
//
// add() returns an id for remove(); set() replaces every handler by one. Handlers run in the order
// they were added, on the main thread, from the event dispatch or update of the control. A handler
// may add or remove handlers (also itself) while it runs: the call goes to the handlers present
// when invoke() began, minus those removed since.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

template <class... Args>
class UiEvent {
public:
    using Handler = std::function<void(Args...)>;

    int add(Handler handler) {
        if (!handler) return 0;
        int id = ++nextId_;
        handlers_.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    // False when no handler has this id.
    bool remove(int id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->id == id) {
                handlers_.erase(it);
                return true;
            }
        return false;
    }
    void clear() { handlers_.clear(); }
    int set(Handler handler) {
        clear();
        return add(std::move(handler));
    }
    size_t count() const { return handlers_.size(); }
    bool has(int id) const {
        for (auto& h : handlers_)
            if (h.id == id) return true;
        return false;
    }

    void invoke(Args... args) const {
        std::vector<Entry> snapshot = handlers_;
        for (auto& e : snapshot) {
            if (!has(e.id)) continue;  // removed by an earlier handler of this call
            Handler h = *e.fn;         // the handler may remove itself: keep it alive for the call
            h(args...);
        }
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<Handler> fn;
    };
    std::vector<Entry> handlers_;
    int nextId_ = 0;
};

}  // namespace eng
