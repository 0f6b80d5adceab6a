/*
 * Keeps a selected index in step with a caption, and builds the option list from scratch on each
 * opening. A click runs show(), which creates a blocker and a list under the root canvas; a row's
 * button leads to select(), which sets the value and then hides, while a press on the blocker only
 * hides. The created objects hold a raw pointer to the drop-down, so each of them tests a weak
 * copy of token_ before using it. list_ doubles as the open flag, and DropdownListLink clears it
 * if other code destroys the list.
 */
#include "engine/ui/Dropdown.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiGeometry.h"

namespace eng {

ENG_REGISTER_COMPONENT(Dropdown);

namespace {
// The list sorts one step above the blocker: the blocker covers the canvas's lower items, yet the
// rows still get their presses.
constexpr int kBlockerOrder = 29999;
constexpr int kListOrder = 30000;

// Closes the owning drop-down when the pointer goes down on the blocker.
class DropdownCloser : public Component, public IPointerDownHandler {
    ENG_COMPONENT(DropdownCloser)
public:
    // Expires when the drop-down's token_ is freed; owner may be followed only while it is alive.
    std::weak_ptr<int> token;
    Dropdown* owner = nullptr;
    void onPointerDown(PointerEventData&) override {
        if (!token.expired() && owner) owner->hide();
    }
};
}  // namespace

// On the list and the blocker: tells the drop-down when something else destroyed them.
class DropdownListLink : public Component {
    ENG_COMPONENT(DropdownListLink)
public:
    std::weak_ptr<int> token;
    Dropdown* owner = nullptr;
    void onDestroy() override {
        if (token.expired() || !owner) return;
        // The comparison matters after a quick close and reopen: the old list's onDestroy can run
        // when list_ already names the new list, which must then stay. Testing both pointers lets
        // one class serve list and blocker.
        if (owner->list_ == object()) owner->list_ = nullptr;
        if (owner->blocker_ == object()) owner->blocker_ = nullptr;
    }
};

Dropdown::Dropdown() : token_(std::make_shared<int>(0)) {}
Dropdown::~Dropdown() = default;

void Dropdown::reflect(Fields& f) {
    Selectable::reflect(f);
    f.field("options", options).field("optionLanguages", optionLanguages).field("value", value);
    f.field("captionText", captionText).field("itemHeight", itemHeight).field("maxVisibleItems", maxVisibleItems);
    f.field("itemTextSize", itemTextSize).field("listColor", listColor).field("itemColor", itemColor);
    f.field("selectedItemColor", selectedItemColor).field("itemTextColor", itemTextColor);
    f.field("listSprite", listSprite).field("listSlice", listSlice).field("listComponents", listComponents);
}

void Dropdown::awake() {
    Selectable::awake();
    // The loaded value may lie outside the options; it is corrected here without notifying.
    value = clampValue(value);
    refreshShownValue();
}

void Dropdown::onDisable() {
    Selectable::onDisable();
    hide();
}

void Dropdown::onDestroy() { hide(); }

void Dropdown::onPointerClick(PointerEventData&) {
    if (!isInteractable()) return;
    if (isExpanded())
        hide();
    else
        show();
}

int Dropdown::clampValue(int v) const {
    // std::clamp needs its upper bound to be no lower than its lower one, so the empty case, with
    // a bound of -1, must leave first. With 3 options, 7 becomes 2 and -1 becomes 0.
    if (options.empty()) return 0;
    return std::clamp(v, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::refreshShownValue() {
    Text* caption = captionText.get();
    if (!caption) return;
    size_t i = static_cast<size_t>(clampValue(value));
    // With no options i is 0 and fails this test, so the caption is emptied. An option without a
    // language leaves the caption's language as it was.
    caption->text = i < options.size() ? options[i] : std::string();
    if (i < optionLanguages.size()) caption->language = optionLanguages[i];
}

void Dropdown::setValueWithoutNotify(int v) {
    value = clampValue(v);
    refreshShownValue();
}

void Dropdown::setValue(int v) {
    v = clampValue(v);
    // Compared after clamping: with 3 options and value 2, setValue(9) does nothing and calls no
    // listener.
    if (v == value) return;
    value = v;
    refreshShownValue();
    onValueChanged.invoke(value);
}

void Dropdown::addOptions(const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
}

void Dropdown::clearOptions() {
    options.clear();
    optionLanguages.clear();
    value = 0;
    refreshShownValue();
}

void Dropdown::select(int index) {
    // Listeners run before the list closes, so isExpanded() is still true inside them.
    setValue(index);
    hide();
}

void Dropdown::hide() {
    if (list_) SceneObject::destroy(list_);
    if (blocker_) SceneObject::destroy(blocker_);
    // Cleared at once, so isExpanded() turns false now even though the objects live until the end
    // of the frame.
    list_ = blocker_ = nullptr;
}

void Dropdown::show() {
    if (isExpanded() || !isInteractable() || options.empty()) return;
    Canvas* root = Canvas::rootOf(object());
    if (!root || !object()->hasRect()) {
        Log::warning("Dropdown " + object()->path() + " is not under a canvas; it cannot open");
        return;
    }
    SceneObject* canvasObj = root->object();
    std::weak_ptr<int> weak = token_;
    auto link = [&](SceneObject* o) {
        auto* l = o->addComponent<DropdownListLink>();
        l->token = weak;
        l->owner = this;
    };

    // Beneath the list, over everything else: a press outside the list closes it.
    blocker_ = SceneObject::create("Blocker", canvasObj);
    RectData& br = blocker_->rect();
    br.anchorMin = {0, 0};
    br.anchorMax = {1, 1};
    br.sizeDelta = {0, 0};
    auto* bc = blocker_->addComponent<Canvas>();
    bc->overrideSorting = true;
    bc->sortingOrder = kBlockerOrder;
    // The closer needs a Graphic to be hit; a clear Image provides one without showing anything.
    blocker_->addComponent<Image>()->color = Color::clear();
    auto* closer = blocker_->addComponent<DropdownCloser>();
    closer->token = weak;
    closer->owner = this;
    link(blocker_);

    // The drop-down's rectangle in the canvas's own space, where y grows upward: dr.y is its
    // bottom edge, and the list hangs from there.
    Rect dr = UiGeometry::rectIn(object(), canvasObj);
    Rect cr = canvasObj->rectLocal();
    float ih = itemHeight > 0 ? itemHeight : dr.h;
    int n = static_cast<int>(options.size());
    // n is at least 1 because show() left early on empty options, so the clamp bounds are in
    // order. A maxVisibleItems of 0 or less shows every option.
    int visible = std::clamp(maxVisibleItems > 0 ? maxVisibleItems : n, 1, n);
    float listH = ih * visible;
    // Below the drop-down, or above it when the canvas has no room below but has above.
    float top = dr.y;
    // Canvas bottom -360 and height 720, drop-down bottom -300 and height 40, list 200: below
    // would reach -500, above ends at -60, so top becomes -60 and the list rests on the
    // drop-down's upper edge. If neither side fits, it stays below.
    if (top - listH < cr.y && dr.y + dr.h + listH <= cr.y + cr.h) top = dr.y + dr.h + listH;

    list_ = SceneObject::create("Dropdown List", canvasObj);
    RectData& lr = list_->rect();
    lr.anchorMin = lr.anchorMax = {0.5f, 0.5f};
    lr.pivot = {0, 1};
    lr.sizeDelta = {dr.w, listH};
    // The anchors sit at the canvas's centre and the pivot is the list's top-left corner, so that
    // corner's position is given relative to the centre.
    lr.anchoredPosition = Vec2{dr.x, top} - cr.center();
    auto* lc = list_->addComponent<Canvas>();
    lc->overrideSorting = true;
    lc->sortingOrder = kListOrder;
    auto* bg = list_->addComponent<Image>();
    bg->color = listColor;
    bg->sprite = listSprite;
    if (listSprite && listSlice.size() == 4) {
        bg->type = ImageType::Sliced;
        bg->slice = listSlice;
    }
    list_->addComponent<RectMask2D>();
    link(list_);

    SceneObject* content = SceneObject::create("Content", list_);
    RectData& cd = content->rect();
    cd.anchorMin = {0, 1};
    cd.anchorMax = {1, 1};
    cd.pivot = {0.5f, 1};
    cd.sizeDelta = {0, ih * n};
    if (n > visible) {
        auto* sr = list_->addComponent<ScrollRect>();
        sr->content = content;
        sr->horizontal = false;
        sr->movementType = MovementType::Clamped;
        // Scrolls just far enough to make the chosen row the last visible one. With 10 rows of 40,
        // 5 visible and value 7, the offset is 3 * 40 = 120, showing rows 3 to 7; the cap of 200
        // is the end of the content.
        if (value >= visible) cd.anchoredPosition = {0, std::min((value - visible + 1) * ih, ih * (n - visible))};
    }

    Text* caption = captionText.get();
    float textSize = itemTextSize > 0 ? itemTextSize : caption ? caption->fontSize : 28.0f;
    for (int i = 0; i < n; ++i) {
        SceneObject* item =
            SceneObject::create("Item " + std::to_string(i) + ": " + options[static_cast<size_t>(i)], content);
        RectData& ir = item->rect();
        ir.anchorMin = {0, 1};
        ir.anchorMax = {1, 1};
        ir.pivot = {0.5f, 1};
        ir.sizeDelta = {0, ih};
        // Rows hang from the content's top edge, so later ones have a more negative y.
        ir.anchoredPosition = {0, -ih * i};
        auto* img = item->addComponent<Image>();
        img->color = i == value ? selectedItemColor : itemColor;
        auto* button = item->addComponent<Button>();
        button->pressedScale = 1;
        // The index is copied for each row, and the token is tested before self is touched.
        button->onClick.add([weak, self = this, i] {
            if (!weak.expired()) self->select(i);
        });
        SceneObject* label = SceneObject::create("Label", item);
        RectData& tr = label->rect();
        tr.anchorMin = {0, 0};
        tr.anchorMax = {1, 1};
        tr.sizeDelta = {-32, 0};
        auto* t = label->addComponent<Text>();
        t->text = options[static_cast<size_t>(i)];
        if (static_cast<size_t>(i) < optionLanguages.size()) t->language = optionLanguages[static_cast<size_t>(i)];
        t->fontSize = textSize;
        t->color = itemTextColor;
        t->alignment = TextAnchor::MiddleLeft;
        t->wrap = false;
    }
    SceneObject* list = list_;  // a component's start-up may close the list again
    for (const std::string& type : listComponents) list->addComponentByName(type);  // unknown: logged
}

}  // namespace eng
