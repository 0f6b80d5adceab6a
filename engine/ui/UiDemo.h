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

}  // namespace eng
