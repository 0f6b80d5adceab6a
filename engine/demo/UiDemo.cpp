/*
 * Connects the scene's controls to their visible effects. start() adds listeners to whichever
 * controls are set. They write to the status line through say(), start character states through
 * play(), or swap the greeting to the chosen language. Each reference may be null, and its part of
 * the demo then does nothing or logs a warning. UiDemoFallback works separately, on its own
 * object's Image.
 */
#include "engine/demo/UiDemo.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/demo/DemoCharacter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace eng {

ENG_REGISTER_COMPONENT(UiDemo);
ENG_REGISTER_COMPONENT(UiDemoFallback);

namespace {
struct Greeting {
    const char* language;
    const char* text;
};
// Parallel to the drop-down's options: 한국어, 日本語, 中文, English, Español, Português.
const Greeting kGreetings[] = {{"ko", "안녕하세요! 같이 놀아요."}, {"ja", "こんにちは!いっしょにあそぼう。"},
                               {"zh", "你好!一起玩吧。"},          {"en", "Hello! Let's play."},
                               {"es", "¡Hola! Vamos a jugar."},    {"pt", "Olá! Vamos brincar."}};
}  // namespace

void UiDemo::reflect(Fields& f) {
    Component::reflect(f);
    f.field("status", status).field("greeting", greeting).field("strip", strip).field("character", character);
    f.field("idleButton", idleButton).field("jumpButton", jumpButton).field("spinButton", spinButton);
    f.field("toggle", toggle).field("languages", languages);
}

void UiDemo::say(const std::string& s) {
    if (status) status->text = s;
}

void UiDemo::play(const char* state) {
    DemoCharacter* c = character ? character->getComponentInChildren<DemoCharacter>(true) : nullptr;
    if (!c) {
        Log::warning(std::string("UIDemo: no character to play \"") + state + "\"");
        return;
    }
    c->play(state);
}

// Adds listeners that capture this, so the component has to be alive whenever a control fires. A
// second call would add the listeners again and make each click act twice.
void UiDemo::start() {
    if (strip) {
        int index = 0;
        for (auto* child : strip->children()) {
            auto* b = child->getComponent<Button>();
            if (!b) continue;
            // Counts only the children that have a Button, starting at 1: for an image followed by
            // two buttons, the buttons report 1 and 2. The listener copies n because index is gone
            // once start() returns.
            int n = ++index;
            b->onClick.add([this, n] {
                say("▶ " + std::to_string(n));
                play("jump");
            });
        }
    }
    if (idleButton) idleButton->onClick.add([this] { play("idle"); });
    if (jumpButton) jumpButton->onClick.add([this] { play("jump"); });
    if (spinButton) spinButton->onClick.add([this] { play("spin"); });
    if (toggle) toggle->onValueChanged.add([this](bool on) { say(on ? "♪ ON" : "♪ OFF"); });
    if (languages) {
        languages->onValueChanged.add([this](int v) {
            // The option number indexes kGreetings directly, so with six entries only 0 to 5 pass.
            // Any other value leaves the current greeting standing.
            if (v < 0 || v >= static_cast<int>(std::size(kGreetings)) || !greeting) return;
            greeting->language = kGreetings[v].language;
            greeting->text = kGreetings[v].text;
        });
    }
}

void UiDemoFallback::reflect(Fields& f) {
    Component::reflect(f);
    f.field("color", color);
}

void UiDemoFallback::awake() {
    if (auto* image = getComponent<Image>(); image && !image->sprite) image->color = color;
}

}  // namespace eng
