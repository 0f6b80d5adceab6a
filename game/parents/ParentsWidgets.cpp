/*
 * Builds the parents' screens out of engine objects and components. The rectangle helpers all end
 * in box, and the others mostly dress an object that exists already: picture adds the image,
 * button adds a press on top of picture, and pill puts at, button and text together. A switch
 * holds no state of its own, so its picture is chosen again from the caller's getter after a
 * press.
 */
#include "game/parents/ParentsWidgets.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/services/KVSoundManager.h"
#include "game/services/Localization.h"

namespace game::parents::Widgets {

namespace {
constexpr const char* kSwitchOn = "Images/parents/switch_on";
constexpr const char* kSwitchOff = "Images/parents/switch_off";
}  // namespace

eng::SceneObject* box(eng::SceneObject* parent, const std::string& name, eng::Vec2 anchorMin, eng::Vec2 anchorMax,
                      eng::Vec2 pivot, eng::Vec2 position, eng::Vec2 size) {
    return eng::SceneObject::createRect(name, parent, {anchorMin, anchorMax, pivot, position, size});
}

eng::SceneObject* at(eng::SceneObject* parent, const std::string& name, eng::Vec2 where, eng::Vec2 position,
                     eng::Vec2 size) {
    return box(parent, name, where, where, where, position, size);
}

eng::SceneObject* fill(eng::SceneObject* parent, const std::string& name) {
    return box(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

// An empty path leaves the sprite unset, so the colour alone fills the rectangle; an empty slice
// keeps the image's default type.
void picture(eng::SceneObject* obj, const std::string& path, eng::Color color, bool catchesTouches,
             std::vector<float> slice) {
    if (!obj) return;
    auto* img = obj->addComponent<eng::Image>();
    if (!path.empty()) img->sprite = eng::Resources::load<eng::Texture>(path);
    if (!slice.empty()) {
        img->type = eng::ImageType::Sliced;
        img->slice = std::move(slice);
    }
    img->color = color;
    img->raycastTarget = catchesTouches;
}

eng::Text* text(eng::SceneObject* obj, const std::string& content, float size, bool bold, eng::TextAnchor align,
                eng::Color color) {
    if (!obj) return nullptr;
    auto* t = obj->addComponent<eng::Text>();
    t->text = content;
    t->fontSize = size;
    t->bold = bold;
    t->alignment = align;
    t->color = color;
    t->language = Kestrova::Util::Localization::CurrentLanguageCode();
    t->wrap = true;
    t->bestFit = true;
    t->bestFitMinSize = 20;
    // The asked size is also the ceiling, so a short text is not blown up to fill its box.
    t->bestFitMaxSize = size;
    t->raycastTarget = false;
    return t;
}

// Steps down by one unit: 28 with a floor of 25 tries 28, 27, 26 and 25, then stops at 25 even if
// a text is still too tall. Best fit is switched off first, or each text would go on choosing its
// own size. Null entries are skipped.
void sameSize(const std::vector<eng::Text*>& texts, float maxSize, float minSize) {
    for (float size = maxSize;; size -= 1) {
        bool fits = true;
        for (eng::Text* t : texts) {
            if (!t) continue;
            t->bestFit = false;
            t->fontSize = size;
            fits = fits && t->preferredHeight() <= t->object()->rectSize().y;
        }
        if (fits || size - 1 < minSize) return;
    }
}

void button(eng::SceneObject* obj, const std::string& path, std::function<void()> onClick, std::vector<float> slice) {
    if (!obj) return;
    picture(obj, path, kWhite, true, std::move(slice));
    auto* b = obj->addComponent<eng::Button>();
    // The sound manager may not exist and onClick may be empty; either one missing just drops its
    // part of the press.
    b->onClick.set([onClick = std::move(onClick)] {
        if (Kestrova::Util::KVSoundManager::HasInstance())
            Kestrova::Util::KVSoundManager::Instance()->PlaySound(kClickSound, 1.0f);
        if (onClick) onClick();
    });
}

eng::SceneObject* pill(eng::SceneObject* parent, const std::string& name, eng::Vec2 where, eng::Vec2 position,
                       eng::Vec2 size, const std::string& label, std::function<void()> onClick, const char* path) {
    eng::SceneObject* b = at(parent, name, where, position, size);
    button(b, path, std::move(onClick), kPillSlice);
    // The label box is the pill less 32 by 16 units and raised by 4, so a 250x72 pill leaves
    // 218x56 for the text.
    text(box(b, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 4}, {-32, -16}), label, 28, true,
         eng::TextAnchor::MiddleCenter, kWhite);
    return b;
}

void showSwitch(eng::SceneObject* obj, bool on) {
    if (!obj) return;
    if (auto* img = obj->getComponent<eng::Image>())
        img->sprite = eng::Resources::load<eng::Texture>(on ? kSwitchOn : kSwitchOff);
}

void toggleSwitch(eng::SceneObject* obj, std::function<bool()> get, std::function<void(bool)> set) {
    if (!obj || !get || !set) return;
    // get is asked again after set, so a setter that refuses the change leaves the picture on the
    // old state.
    button(obj, get() ? kSwitchOn : kSwitchOff, [obj, get, set] {
        set(!get());
        showSwitch(obj, get());
    });
}

std::string term(const std::string& key, const std::string& arg) {
    std::string s = Kestrova::Util::Localization::GetTermTranslation(key);
    // An empty translation shows as the key itself rather than as a blank.
    if (s.empty()) s = key;
    if (auto p = s.find("{0}"); p != std::string::npos) s.replace(p, 3, arg);
    return s;
}

}  // namespace game::parents::Widgets
