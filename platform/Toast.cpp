/*
 * Shows one short message at a time on a kept overlay that lets touches through. Toast::show()
 * finds or builds the overlay through view(), then ToastView::show() sets the text and restarts
 * the clock, so a new toast replaces the running one instead of queuing behind it.
 * ToastView::update() turns the elapsed time into the fade and hides the overlay at the end.
 */
#include "platform/Toast.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace plat {

namespace {

// Drives one toast on its kept overlay: fade in 0.15 s, hold, fade out 0.3 s, then hide.
class ToastView : public eng::Component {
    ENG_COMPONENT(ToastView)
public:
    eng::CanvasGroup* group = nullptr;
    eng::Text* label = nullptr;
    eng::SceneObject* panel = nullptr;
    float shownFor = 0;
    // The whole time on screen in seconds, both fades included.
    float duration = 0;
    bool showing = false;

    void show(const std::string& text, float seconds) {
        label->setText(text);
        // Panel follows the text: at least the picture's width, at most 80% of the canvas.
        float w = std::clamp(label->preferredWidth() + 150.0f, 360.0f, 1100.0f);
        // The text must be set before it is measured. A preferred width of 300 gives a panel of
        // 450 and a label of 340; a width of 100 is raised to the 360 minimum, with a label of
        // 250.
        panel->setSizeDelta({w, 96});
        label->object()->setSizeDelta({w - 110, 80});
        shownFor = 0;
        duration = seconds;
        showing = true;
        object()->setActive(true);
    }
    void update() override {
        if (!showing) return;
        // Unscaled time, so the toast still runs out while the game's time scale is zero.
        shownFor += eng::Time::unscaledDeltaTime();
        float a = 1;
        if (shownFor < 0.15f)
            a = shownFor / 0.15f;
        else if (shownFor > duration - 0.3f)
            a = std::max(0.0f, (duration - shownFor) / 0.3f);
        // For a 2 s toast, alpha is 0.4 at 0.06 s, 1 from 0.15 s to 1.7 s, and 0.5 at 1.85 s. The
        // floor at zero covers a frame that runs past the end.
        group->alpha = a;
        if (shownFor >= duration) {
            showing = false;
            object()->setActive(false);
        }
    }
};
ENG_REGISTER_COMPONENT(ToastView);

ToastView* view() {
    eng::World* w = eng::World::current();
    if (!w) return nullptr;
    // The overlay is inactive between toasts, so the search has to include inactive objects;
    // otherwise a second overlay would be built.
    if (auto* v = w->findObjectOfType<ToastView>(true)) return v;
    eng::SceneObject* root = eng::SceneObject::create("SystemToast");
    root->dontDestroyOnLoad();
    root->setHasRect(true);
    auto* canvas = root->addComponent<eng::Canvas>();
    canvas->sortingOrder = 32700;
    auto* scaler = root->addComponent<eng::CanvasScaler>();
    scaler->uiScaleMode = eng::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
    auto* group = root->addComponent<eng::CanvasGroup>();
    group->interactable = false;
    // The toast is sorted above the dialogs, yet touches on it must still reach what lies below.
    group->blocksRaycasts = false;

    eng::SceneObject* panel =
        eng::SceneObject::createRect("Panel", root, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 72}, {560, 96}});
    auto* bg = panel->addComponent<eng::Image>();
    bg->sprite = eng::Resources::load<eng::Texture>("Images/ui/panel/toast");
    if (bg->sprite) {
        bg->type = eng::ImageType::Sliced;
        bg->slice = {84, 44, 48, 48};
    } else {
        bg->color = {0.12f, 0.16f, 0.28f, 0.92f};
    }
    bg->raycastTarget = false;

    eng::SceneObject* textObj =
        eng::SceneObject::createRect("Text", panel, {.anchoredPosition = {16, 0}, .sizeDelta = {480, 80}});
    auto* label = textObj->addComponent<eng::Text>();
    label->fontSize = 26;
    label->color = {1, 1, 1, 1};
    label->alignment = eng::TextAnchor::MiddleCenter;
    label->raycastTarget = false;

    auto* v = root->addComponent<ToastView>();
    // ToastView::show() and update() use these pointers unchecked, so they are set before the view
    // is returned.
    v->group = group;
    v->label = label;
    v->panel = panel;
    root->setActive(false);
    return v;
}

}  // namespace

void Toast::show(const std::string& text, bool longDuration) {
    // Recorded and logged first, so the request leaves a trace even when there is no world to draw
    // it in.
    eng::Trace::record("toast", {{"text", text}, {"long", longDuration}});
    eng::Log::info("[Toast] " + text);
    if (ToastView* v = view()) v->show(text, longDuration ? kLongSeconds : kShortSeconds);
}

std::string Toast::current() {
    eng::World* w = eng::World::current();
    if (!w) return "";
    ToastView* v = w->findObjectOfType<ToastView>(true);
    // The label keeps its last text after hiding, so the showing flag decides whether it counts as
    // current.
    return v && v->showing ? v->label->text : "";
}

}  // namespace plat
