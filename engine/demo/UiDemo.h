#pragma once
// The "UIDemo" scene's wiring: strip buttons, a toggle and a language drop-down that report what
// they did in `status`, and buttons that make the demo character play its states.
#include <vector>

#include "engine/core/Component.h"

namespace eng {

class Button;
class Dropdown;
class Text;
class Toggle;

class UiDemo : public Component {
    ENG_COMPONENT(UiDemo)
public:
    Text* status = nullptr;
    Text* greeting = nullptr;
    SceneObject* strip = nullptr;      // its children's buttons report their index
    SceneObject* character = nullptr;  // holds a DemoCharacter (the "Prefabs/demo/Character" instance)
    Button* idleButton = nullptr;
    Button* jumpButton = nullptr;
    Button* spinButton = nullptr;
    Toggle* toggle = nullptr;
    Dropdown* languages = nullptr;

    void reflect(Fields& f) override;
    void start() override;

private:
    void play(const char* state);
    void say(const std::string& s);
};

// On an object with an Image: when the Image has no picture at awake (the generated tree was not
// built), paints it `color` instead, so the demo still reads. A picture that loaded is left alone.
class UiDemoFallback : public Component {
    ENG_COMPONENT(UiDemoFallback)
public:
    Color color = Color::white();

    void reflect(Fields& f) override;
    void awake() override;
};

}  // namespace eng
