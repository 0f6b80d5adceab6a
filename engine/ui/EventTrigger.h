#pragma once
// Binds pointer events of a UI object to functions, without a component class of its own:
//   trigger->add(UiEventType::BeginDrag, [](PointerEventData& e) { ... });
// The trigger takes part only in the event types it has entries for: one with only a click entry
// does not take drags away from the scroll view above it. Entries run in the order added; on the
// object that receives an event, other handler components (a scroll view) get it too.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

class EventTrigger : public Component,
                     public IUiEventFilter,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler {
    ENG_COMPONENT(EventTrigger)
public:
    using Callback = std::function<void(PointerEventData&)>;

    // Returns an id for remove().
    int add(UiEventType type, Callback callback);
    bool remove(int id);
    void clear();
    int entryCount(UiEventType type) const;

    bool wantsUiEvent(UiEventType type) const override { return entryCount(type) > 0; }
    void onPointerEnter(PointerEventData& e) override { run(UiEventType::PointerEnter, e); }
    void onPointerExit(PointerEventData& e) override { run(UiEventType::PointerExit, e); }
    void onPointerDown(PointerEventData& e) override { run(UiEventType::PointerDown, e); }
    void onPointerUp(PointerEventData& e) override { run(UiEventType::PointerUp, e); }
    void onPointerClick(PointerEventData& e) override { run(UiEventType::PointerClick, e); }
    void onInitializePotentialDrag(PointerEventData& e) override { run(UiEventType::InitializePotentialDrag, e); }
    void onBeginDrag(PointerEventData& e) override { run(UiEventType::BeginDrag, e); }
    void onDrag(PointerEventData& e) override { run(UiEventType::Drag, e); }
    void onEndDrag(PointerEventData& e) override { run(UiEventType::EndDrag, e); }
    void onDrop(PointerEventData& e) override { run(UiEventType::Drop, e); }
    void onScroll(PointerEventData& e) override { run(UiEventType::Scroll, e); }

private:
    struct Entry {
        int id;
        UiEventType type;
        std::shared_ptr<Callback> fn;
    };
    void run(UiEventType type, PointerEventData& e);
    std::vector<Entry> entries_;
    int nextId_ = 0;
};

}  // namespace eng
