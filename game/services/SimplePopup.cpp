/*
 * Shows a message box built from two templates and fades it through the canvas group of its root.
 * CreatePopup and AddButton mostly record what is wanted; ShowPopup creates the button objects,
 * lays them out and starts the fade. The interactable flag of the canvas group is the state they
 * share: it turns true when the fade in ends and false when the fade out begins, and the button
 * handlers check it through isShowing.
 */
#include "game/services/SimplePopup.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace SimplePopup {

ENG_REGISTER_COMPONENT(SimplePopupManager);

namespace {

// Gives null for a null parent or an index past the end, so lookups can be chained down the
// hierarchy without a check at each level.
eng::SceneObject* child(eng::SceneObject* o, int i) {
    return o && o->childCount() > i ? o->children()[static_cast<size_t>(i)] : nullptr;
}

constexpr float kButtonGap = 24;
constexpr float kButtonBottom = 70;

}  // namespace

// Without a template or a parent gameObject stays null, and ShowPopup leaves such a button out of
// the row.
void SimplePopupButton::Create() {
    if (!template_ || !parentTransform) return;
    gameObject = template_->instantiate(parentTransform, false);
    if (!gameObject) return;
    gameObject->setLocalScale({1, 1, 1});
    if (auto* b = gameObject->getComponent<eng::Button>()) {
        // The handler gets its own copy of the action, because this object sits in a vector that
        // RemoveButtons clears.
        auto action = onClickEvent;
        b->onClick.set([action] {
            if (action) action();
        });
    }
    if (auto* img = gameObject->getComponent<eng::Image>()) img->color = backgroundColor;
    if (auto* c = child(gameObject, 0))
        if (auto* t = c->getComponent<eng::Text>()) {
            t->setText(text);
            t->color = textColor;
        }
}

void SimplePopupButton::Destroy() {
    // Clearing the pointer afterwards makes a second call do nothing.
    if (gameObject) eng::SceneObject::destroy(gameObject);
    gameObject = nullptr;
}

SimplePopupManager* SimplePopupManager::Instance() {
    // Until awake has set the pointer, the current world is searched on each call and the result
    // is not kept.
    if (_instance) return _instance;
    eng::World* w = eng::World::current();
    return w ? w->findObjectOfType<SimplePopupManager>(true) : nullptr;
}

void SimplePopupManager::awake() {
    _instance = this;
    auto canvas = eng::Resources::load<eng::Template>("SimplePopupResources/Canvas");
    _buttonTemplate = eng::Resources::load<eng::Template>("SimplePopupResources/Button");
    // If the canvas template is missing or the button template is, _canvas stays null, and
    // ShowPopup and HidePopup return at once.
    if (!canvas || !_buttonTemplate) {
        eng::Log::warning("SimplePopupManager: the templates SimplePopupResources/Canvas and Button are missing");
        return;
    }
    _canvas = canvas->instantiate(nullptr, false);
    if (auto* g = group()) {
        g->alpha = 0;
        g->interactable = false;
        g->blocksRaycasts = false;
    }
    eng::World* w = eng::World::current();
    // An event system found in the world is switched on and reused; one is created only when the
    // search finds none.
    if (auto* es = w->findObjectOfType<eng::EventSystem>(true)) {
        es->setEnabled(true);
        es->object()->setActive(true);
    } else {
        _eventSystem = eng::SceneObject::create("PopupEventSystem");
        _eventSystem->addComponent<eng::EventSystem>();
    }
}

void SimplePopupManager::onDestroy() {
    // The check keeps the end of one manager from clearing the pointer of another that has taken
    // over in awake.
    if (_instance == this) _instance = nullptr;
}

eng::CanvasGroup* SimplePopupManager::group() const {
    return _canvas ? _canvas->getComponent<eng::CanvasGroup>() : nullptr;
}

void SimplePopupManager::RemoveButtons() {
    // Clearing the vector alone would leave the button objects on the panel.
    for (auto& b : buttons) b.Destroy();
    buttons.clear();
}

void SimplePopupManager::CreatePopup(const std::string& message) { CreatePopup(message, {1, 1, 1, 1}, {0, 0, 0, 1}); }

void SimplePopupManager::CreatePopup(const std::string& message, eng::Color messageColor, eng::Color backgroundColor) {
    // The old buttons go at once, while the message and colours reach the panel only in ShowPopup.
    RemoveButtons();
    _message = message;
    _messageColor = messageColor;
    _backgroundColor = backgroundColor;
}

void SimplePopupManager::AddButton(const std::string& buttonText, std::function<void()> onClickEvent) {
    AddButton(buttonText, {0, 0, 0, 1}, {1, 1, 1, 1}, std::move(onClickEvent));
}

void SimplePopupManager::AddButton(const std::string& buttonText, eng::Color buttonTextColor,
                                   eng::Color buttonBackgroundColor, std::function<void()> onClickEvent) {
    SimplePopupButton b;
    b.text = buttonText;
    b.textColor = buttonTextColor;
    b.backgroundColor = buttonBackgroundColor;
    b.parentTransform = child(_canvas, 0);
    b.template_ = _buttonTemplate;
    b.onClickEvent = [this, action = std::move(onClickEvent)] {
        if (!isShowing()) return;  // one press: the box is already going
        // The action runs before the fade out starts, so isShowing is still true when it begins.
        if (action) action();
        HidePopup();
    };
    buttons.push_back(std::move(b));
}

bool SimplePopupManager::isShowing() const {
    auto* g = group();
    return g && g->interactable;
}

void SimplePopupManager::ShowPopup() {
    if (!_canvas) return;
    // A row of buttons along the panel's bottom edge, centred.
    float total = 0;
    // The first pass creates the buttons and adds up the row: two buttons 200 wide give 200 + 24 +
    // 200 = 424.
    for (auto& b : buttons) {
        b.Create();
        if (b.gameObject) total += b.gameObject->rect().sizeDelta.x + (total > 0 ? kButtonGap : 0);
    }
    // For that row x starts at -212 and the button centres land at -112 and 112.
    float x = -total / 2;
    for (auto& b : buttons) {
        if (!b.gameObject) continue;
        eng::RectData& r = b.gameObject->rect();
        // Anchored to the middle of the bottom edge with a central pivot, so kButtonBottom places
        // the button's centre, not its lower side.
        r.anchorMin = r.anchorMax = {0.5f, 0};
        r.pivot = {0.5f, 0.5f};
        r.anchoredPosition = {x + r.sizeDelta.x / 2, kButtonBottom};
        x += r.sizeDelta.x + kButtonGap;
    }
    eng::SceneObject* panel = child(_canvas, 0);
    if (auto* t = child(child(panel, 0), 0) ? child(child(panel, 0), 0)->getComponent<eng::Text>() : nullptr) {
        t->setText(_message);
        t->color = _messageColor;
    }
    if (auto* img = panel ? panel->getComponent<eng::Image>() : nullptr) img->color = _backgroundColor;
    // Two fades running together would both write alpha each frame, so the earlier one is stopped
    // first.
    stopRoutine(fade_);
    fade_ = startRoutine(FadeIn());
}

void SimplePopupManager::HidePopup() {
    if (!_canvas) return;
    stopRoutine(fade_);
    fade_ = startRoutine(FadeOut());
}

eng::Routine SimplePopupManager::FadeIn() {
    eng::CanvasGroup* g = group();
    if (auto* img = _canvas->getComponent<eng::Image>()) img->raycastTarget = true;
    g->alpha = 0;
    g->interactable = false;
    // Touches are held back from the scene behind from the start, though the buttons react only
    // after the fade.
    g->blocksRaycasts = true;
    while (g->alpha < 1) {
        // A frame of 0.125 s adds 0.25, so four such frames fill the fade; the last step may pass
        // 1, which the assignment after the loop corrects.
        g->alpha += eng::Time::deltaTime() / kFadeSeconds;
        co_await eng::wait::nextFrame();
    }
    g->alpha = 1;
    g->interactable = true;
}

eng::Routine SimplePopupManager::FadeOut() {
    eng::CanvasGroup* g = group();
    g->interactable = false;
    // A fade in that was cut short jumps to full opacity here before it fades.
    g->alpha = 1;
    while (g->alpha > 0) {
        g->alpha -= eng::Time::deltaTime() / kFadeSeconds;
        co_await eng::wait::nextFrame();
    }
    g->alpha = 0;
    if (auto* img = _canvas->getComponent<eng::Image>()) img->raycastTarget = false;
    // Released last, so touches reach the scene behind only when the box is invisible.
    g->blocksRaycasts = false;
}

}  // namespace SimplePopup
