#pragma once
// A simple message box: a fading panel with a message and a row of coloured buttons, drawn from
// the templates "SimplePopupResources/Canvas" (canvas > panel > message box > text) and
// "SimplePopupResources/Button" (image and button, a text child). Put a SimplePopupManager in a
// scene; then CreatePopup, AddButton..., ShowPopup. Any button runs its action once and hides the
// box. Hidden, the box is fully transparent and lets every touch through.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {
class Template;
class CanvasGroup;
}  // namespace eng

namespace SimplePopup {

class SimplePopupButton {
public:
    std::string text;
    eng::Color textColor{0, 0, 0, 1};
    eng::Color backgroundColor{1, 1, 1, 1};
    eng::SceneObject* gameObject = nullptr;
    eng::SceneObject* parentTransform = nullptr;
    std::shared_ptr<eng::Template> template_;
    std::function<void()> onClickEvent;

    void Create();
    void Destroy();
};

class SimplePopupManager : public eng::Component {
    ENG_COMPONENT(SimplePopupManager)
public:
    static constexpr float kFadeSeconds = 0.5f;

    static SimplePopupManager* Instance();

    void CreatePopup(const std::string& message);
    void CreatePopup(const std::string& message, eng::Color messageColor, eng::Color backgroundColor);
    void AddButton(const std::string& buttonText, std::function<void()> onClickEvent);
    void AddButton(const std::string& buttonText, eng::Color buttonTextColor, eng::Color buttonBackgroundColor,
                   std::function<void()> onClickEvent);
    void ShowPopup();
    void HidePopup();

    // Shown and taking touches (after its fade in, until a button).
    bool isShowing() const;

    void awake() override;
    void onDestroy() override;

    eng::SceneObject* _canvas = nullptr;
    std::shared_ptr<eng::Template> _buttonTemplate;
    eng::SceneObject* _eventSystem = nullptr;
    std::string _message;
    eng::Color _messageColor{1, 1, 1, 1};
    eng::Color _backgroundColor{0, 0, 0, 1};
    std::vector<SimplePopupButton> buttons;

private:
    void RemoveButtons();
    eng::Routine FadeIn();
    eng::Routine FadeOut();
    eng::CanvasGroup* group() const;
    eng::RoutineHandle fade_;
    static inline SimplePopupManager* _instance = nullptr;
};

}  // namespace SimplePopup
