#pragma once
// A drop-down list of text options. A click while interactable opens the list: an object named
// "Dropdown List" created under the root canvas, drawn above the canvas's other items, with one
// button per option (and a vertical scroll when there are more than maxVisibleItems), plus a
// full-canvas "Blocker" beneath it. Choosing an option sets `value`, updates the caption, calls
// onValueChanged(value) and closes the list; a press anywhere outside the list closes it without a
// change. Closing destroys both objects (at the end of the frame); so do disabling and destroying
// the drop-down.
// Options may carry a language each (optionLanguages, parallel to options) for their texts'
// faces; the caption takes the chosen option's language.
// listComponents names registered component types added to the list object each time it opens
// (so a scene can react to the list's life: created and enabled on opening, destroyed on
// closing); an unknown name is logged.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class Text;
class Texture;

class Dropdown : public Selectable, public IPointerClickHandler {
    ENG_COMPONENT(Dropdown)
public:
    Dropdown();
    ~Dropdown() override;

    std::vector<std::string> options;
    std::vector<std::string> optionLanguages;
    int value = 0;
    Weak<Text> captionText;
    float itemHeight = 0;  // canvas units; 0: the drop-down's own height
    int maxVisibleItems = 5;
    float itemTextSize = 0;  // 0: the caption's size
    Color listColor{1, 1, 1, 1};
    Color itemColor{1, 1, 1, 1};
    Color selectedItemColor{0.80f, 0.91f, 1.0f, 1};
    Color itemTextColor{0.13f, 0.18f, 0.30f, 1};
    std::shared_ptr<Texture> listSprite;
    std::vector<float> listSlice;  // nine-slice insets of listSprite (left, top, right, bottom)
    std::vector<std::string> listComponents;
    UiEvent<int> onValueChanged;

    void reflect(Fields& f) override;
    void awake() override;
    void onDisable() override;
    void onDestroy() override;
    void onPointerClick(PointerEventData& e) override;

    void show();
    void hide();
    bool isExpanded() const { return list_ != nullptr; }
    // The open list's object (null while closed).
    SceneObject* listObject() const { return list_; }

    // Clamped to the options; a change updates the caption and notifies.
    void setValue(int v);
    void setValueWithoutNotify(int v);
    void addOptions(const std::vector<std::string>& more);
    void clearOptions();
    void refreshShownValue();

private:
    friend class DropdownListLink;
    void select(int index);
    int clampValue(int v) const;
    std::shared_ptr<int> token_;  // callbacks of the list hold a weak reference
    SceneObject* list_ = nullptr;
    SceneObject* blocker_ = nullptr;
};

}  // namespace eng
