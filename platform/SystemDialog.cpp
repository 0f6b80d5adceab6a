/*
 * Shows modal alerts as a stack drawn by one kept overlay, built at the first request and then
 * hidden and reused. A request goes through showSystemDialog() to SystemDialogView::push(), which
 * builds a panel for it and puts it on top. Button clicks, the back key on a dialog with a cancel,
 * and the automation command all lead to answer(), which pops the top dialog, shows the one below
 * and runs the request's callback last. The SystemDialog functions read that same stack through
 * find(), so a query does not create the overlay.
 */
#include "platform/SystemDialog.h"

#include <utility>
#include <vector>

#include "engine/automation/Automation.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/Weak.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/Facilities.h"
#include "platform/ParentalGate.h"
#include "platform/Toast.h"
#include "platform/internal/DesktopServices.h"

namespace plat {

namespace {

constexpr int kSortingOrder = 32500;  // above the parental gate (32000), below the toast (32700)
constexpr eng::Color kInk{0x24 / 255.0f, 0x30 / 255.0f, 0x5e / 255.0f, 1};
constexpr eng::Color kAccent{0.16f, 0.45f, 0.85f, 1};
constexpr float kPanelW = 820, kPanelH = 440;

// One entry of the stack. The panel is a plain pointer to a scene object that answer() destroys,
// and it also identifies the dialog a pressed button belongs to.
struct OpenDialog {
    std::string kind;
    DialogRequest request;
    eng::SceneObject* panel = nullptr;
};

// The pivot is fixed at the centre, so pos places the child's centre relative to its anchors.
// Where the anchors stretch, size is added to the parent's span: -96 on an 820 wide panel gives
// 724.
eng::SceneObject* rectChild(const std::string& name, eng::SceneObject* parent, eng::Vec2 anchorMin, eng::Vec2 anchorMax,
                            eng::Vec2 pos, eng::Vec2 size) {
    return eng::SceneObject::createRect(name, parent, {anchorMin, anchorMax, {0.5f, 0.5f}, pos, size});
}

eng::Text* textIn(eng::SceneObject* o, float size, bool bold, eng::Color color, eng::TextAnchor align) {
    auto* t = o->addComponent<eng::Text>();
    t->fontSize = size;
    t->bold = bold;
    t->color = color;
    t->alignment = align;
    t->raycastTarget = false;
    return t;
}

std::shared_ptr<eng::Texture> rounded() { return eng::Resources::load<eng::Texture>("Images/ui/panel/rounded"); }

// The slice is set only when the picture loads, while the colour is set either way: it tints the
// picture or fills a plain rectangle without it.
void roundedImage(eng::Image* img, eng::Color color) {
    img->sprite = rounded();
    if (img->sprite) {
        img->type = eng::ImageType::Sliced;
        img->slice = {48, 48, 48, 56};
    }
    img->color = color;
}

// The kept overlay that draws the stack of open dialogs; only the topmost panel is shown.
class SystemDialogView : public eng::Component {
    ENG_COMPONENT(SystemDialogView)
public:
    // Oldest first, and back() is the dialog on screen. Entries are added and answered only at the
    // back.
    std::vector<OpenDialog> stack;

    // Before every game component, so the back key is answered here first.
    int executionOrder() const override { return -20000; }

    // Only get() makes one: found by its id, not by a walk over every object (touch handlers ask
    // whether a dialog is open in every frame).
    static inline eng::Weak<SystemDialogView> made;
    static SystemDialogView* find() { return made.get(); }

    // Returns the kept overlay or builds it, and gives null when there is no world to build it in,
    // so callers must check.
    static SystemDialogView* get() {
        if (auto* v = find()) return v;
        if (!eng::World::current()) return nullptr;
        eng::SceneObject* root = eng::SceneObject::create("SystemDialog");
        root->dontDestroyOnLoad();
        root->setHasRect(true);
        auto* canvas = root->addComponent<eng::Canvas>();
        canvas->sortingOrder = kSortingOrder;
        auto* scaler = root->addComponent<eng::CanvasScaler>();
        scaler->uiScaleMode = eng::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1280, 720};
        scaler->matchWidthOrHeight = 0.5f;
        // The dim catches every touch that misses the panel.
        eng::SceneObject* dim = rectChild("Dim", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        dim->addComponent<eng::Image>()->color = {0, 0, 0, 0.45f};
        auto* v = root->addComponent<SystemDialogView>();
        made = v;
        // Starts hidden, since the stack is still empty; showTop() turns it on once push() has
        // added a dialog.
        root->setActive(false);
        return v;
    }

    // Builds the panel completely, then stacks it and lets showTop() hide the dialog that was on
    // top until now. That older dialog keeps its panel and waits unanswered.
    void push(std::string kind, DialogRequest req) {
        // A prompt without a message is a question and its buttons: a shorter panel.
        float height = req.message.empty() ? kPanelH - 150 : kPanelH;
        eng::SceneObject* panel = rectChild("Panel", object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kPanelW, height});
        roundedImage(panel->addComponent<eng::Image>(), {1, 1, 1, 1});
        auto* title = textIn(rectChild("Title", panel, {0, 1}, {1, 1}, {0, -70}, {-96, 70}), 36, true, kInk,
                             eng::TextAnchor::MiddleLeft);
        title->setText(req.title);
        title->bestFit = true;
        title->bestFitMinSize = 20;
        if (req.message.empty()) {
            // The question is the whole text: room for two lines above the buttons.
            title->object()->rect().anchoredPosition = {0, -90};
            title->object()->rect().sizeDelta = {-96, 110};
        }
        // With a message the panel is 440 high: the title ends 105 below the top, the message
        // fills 105 to 295 and the buttons start at 326. Without one it is 290 high, the title
        // reaches 145 and the buttons start at 176, so the gap above the buttons is 31 in both
        // cases.
        auto* msg = textIn(rectChild("Message", panel, {0, 0}, {1, 1}, {0, 20}, {-96, -250}), 30, false, kInk,
                           eng::TextAnchor::UpperLeft);
        msg->setText(req.message);
        msg->bestFit = true;
        msg->bestFitMinSize = 16;
        // A zero-sized point 40 in from the right edge and 70 above the bottom; the buttons are
        // laid out leftwards from it.
        eng::SceneObject* buttons = rectChild("Buttons", panel, {1, 0}, {1, 0}, {-40, 70}, {0, 0});
        float x = 0;
        auto addButton = [&](const std::string& name, const std::string& label, bool ok) {
            constexpr float w = 240, h = 88;
            eng::SceneObject* b = rectChild(name, buttons, {0, 0}, {0, 0}, {x - w / 2, 0}, {w, h});
            // x is the right edge of the next button. OK spans -240 to 0, x becomes -264, and
            // Cancel spans -504 to -264, leaving a gap of 24.
            x -= w + 24;
            auto* img = b->addComponent<eng::Image>();
            roundedImage(img, ok ? kAccent : eng::Color{0.9f, 0.91f, 0.94f, 1});
            auto* button = b->addComponent<eng::Button>();
            button->targetGraphic = img;
            // Captured by value, because the click comes long after push() and its locals are
            // gone. The panel tells answer() which dialog was pressed.
            button->onClick.add([this, panel, ok] { answer(panel, ok); });
            auto* t = textIn(rectChild("Text", b, {0, 0}, {1, 1}, {0, 2}, {-16, 0}), 30, true,
                             ok ? eng::Color::white() : kInk, eng::TextAnchor::MiddleCenter);
            t->setText(label);
            t->bestFit = true;
            t->bestFitMinSize = 16;
        };
        addButton("OK", req.okText, true);
        if (req.hasCancel) addButton("Cancel", req.cancelText, false);
        // Recorded before kind and req are moved into the stack below, which would leave their
        // strings unspecified.
        eng::Trace::record("dialog", {{"event", "open"},
                                      {"kind", kind},
                                      {"title", req.title},
                                      {"message", req.message},
                                      {"ok", req.okText},
                                      {"cancel", req.hasCancel ? req.cancelText : ""}});
        eng::Log::info("[Dialog] " + req.title + ": " + req.message);
        stack.push_back({std::move(kind), std::move(req), panel});
        showTop();
    }

    void showTop() {
        // With three dialogs only index 2 is active; the two below keep their panels but stay
        // hidden.
        for (size_t i = 0; i < stack.size(); ++i) stack[i].panel->setActive(i + 1 == stack.size());
        // The shown panel comes right after the dim, so "SystemDialog/Panel/..." names the top one.
        if (!stack.empty()) stack.back().panel->setSiblingIndex(1);
        // Switches the dim together with the panels, so an empty stack stops blocking touches.
        object()->setActive(!stack.empty());
    }

    void answer(eng::SceneObject* panel, bool ok) {
        // Only the topmost dialog takes a press (a second press in the same frame finds it gone).
        if (stack.empty() || stack.back().panel != panel) return;
        // Moved out of the vector before anything else, because the callback may push a new dialog
        // and reallocate the stack. The local copy keeps the callback alive while it runs.
        OpenDialog d = std::move(stack.back());
        stack.pop_back();
        eng::SceneObject::destroy(d.panel);
        showTop();
        eng::Trace::record("dialog", {{"event", "answer"}, {"kind", d.kind}, {"title", d.request.title}, {"ok", ok}});
        if (d.request.answered) d.request.answered(ok);  // last: the answer may open another dialog
    }

    void update() override {
        if (stack.empty()) return;
        if (eng::Input::getKeyUp(eng::Key::Escape) || eng::Input::getKeyUp(eng::Key::Back)) {
            // Both keys are taken before answer() runs, so the callback already finds them used.
            // The answer comes on release, not on press.
            eng::Input::useKey(eng::Key::Escape);
            eng::Input::useKey(eng::Key::Back);
            if (stack.back().request.hasCancel) answer(stack.back().panel, false);
        } else if (eng::Input::getKeyDown(eng::Key::Escape) || eng::Input::getKeyDown(eng::Key::Back) ||
                   eng::Input::getKey(eng::Key::Escape) || eng::Input::getKey(eng::Key::Back)) {
            // The press and the hold are taken as well, or the game would react to a back key that
            // is meant for the dialog.
            eng::Input::useKey(eng::Key::Escape);
            eng::Input::useKey(eng::Key::Back);
        }
    }

    void onDestroy() override {
        // The engine is going away: nobody is answered.
        stack.clear();
    }
};
ENG_REGISTER_COMPONENT(SystemDialogView);

// {"cmd":"dialog"} reads the open dialogs; {"cmd":"dialog","press":"ok"|"cancel"} answers the top one.
const bool kDialogCommand = [] {
    eng::Automation::addCommand("dialog", [](const nlohmann::json& req) -> nlohmann::json {
        if (auto p = req.find("press"); p != req.end()) {
            // The type is tested first, so a number or null is refused with the error reply before
            // it is compared with the two words.
            if (!p->is_string() || (*p != "ok" && *p != "cancel"))
                return {{"ok", false}, {"error", "press is ok or cancel"}};
            if (!SystemDialog::pressTop(*p == "ok")) return {{"ok", false}, {"error", "no dialog with that button"}};
        }
        // Read after the press has been handled. With two dialogs stacked, a successful press
        // replies with open 1 and the texts of the lower one, unless the callback opened another.
        return {{"ok", true},
                {"open", SystemDialog::openCount()},
                {"title", SystemDialog::topTitle()},
                {"message", SystemDialog::topMessage()}};
    });
    // The value itself carries nothing; initialising the constant is what registers the command at
    // start-up.
    return true;
}();

}  // namespace

namespace internal {

// The kind only labels the dialog in the trace records; it changes neither the look nor the
// behaviour.
void showSystemDialog(const std::string& kind, DialogRequest request) {
    SystemDialogView* v = SystemDialogView::get();
    if (!v) {
        eng::Log::warning("Dialog \"" + request.title + "\": no engine to draw it; not shown");
        return;
    }
    v->push(kind, std::move(request));
}

void DesktopDialogs::show(DialogRequest request) { showSystemDialog("dialog", std::move(request)); }

void DesktopDialogs::toast(const std::string& text, bool longDuration) { Toast::show(text, longDuration); }

void DesktopAccount::parentalGate(std::function<void(bool)> done) { ParentalGate::open(std::move(done)); }

}  // namespace internal

bool SystemDialog::isModalOpen() { return openCount() > 0 || ParentalGate::isOpen(); }

int SystemDialog::openCount() {
    SystemDialogView* v = SystemDialogView::find();
    return v ? static_cast<int>(v->stack.size()) : 0;
}

// An empty result can mean no dialog or a dialog with an empty title; openCount() tells them
// apart.
std::string SystemDialog::topTitle() {
    SystemDialogView* v = SystemDialogView::find();
    return v && !v->stack.empty() ? v->stack.back().request.title : "";
}

std::string SystemDialog::topMessage() {
    SystemDialogView* v = SystemDialogView::find();
    return v && !v->stack.empty() ? v->stack.back().request.message : "";
}

bool SystemDialog::pressTop(bool ok) {
    SystemDialogView* v = SystemDialogView::find();
    if (!v || v->stack.empty()) return false;
    // A one-button dialog has no cancel to press, so the request is refused and the dialog stays
    // open. Otherwise the press takes the same path as a click, callback included, before this
    // returns.
    if (!ok && !v->stack.back().request.hasCancel) return false;
    v->answer(v->stack.back().panel, ok);
    return true;
}

}  // namespace plat
