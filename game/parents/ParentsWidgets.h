#pragma once
// Small builders for the parents' screens, which are laid out in code: rectangles by anchors,
// pictures, texts in the current language, buttons and on/off switches in our style. Every
// builder returns the new object (null only when the engine has no world).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/TextAnchor.h"

namespace eng {
class SceneObject;
class Text;
}  // namespace eng

namespace game::parents::Widgets {

inline constexpr eng::Color kNavy{0x24 / 255.0f, 0x30 / 255.0f, 0x5e / 255.0f, 1};
inline constexpr eng::Color kCream{1, 0xf8 / 255.0f, 0xe7 / 255.0f, 1};
inline constexpr eng::Color kWhite{1, 1, 1, 1};

// A child with a rectangle: anchors min/max (fractions of the parent), pivot, position and size.
eng::SceneObject* box(eng::SceneObject* parent, const std::string& name, eng::Vec2 anchorMin, eng::Vec2 anchorMax,
                      eng::Vec2 pivot, eng::Vec2 position, eng::Vec2 size);
// A child centred on a point of the parent (anchor = pivot = `at`).
eng::SceneObject* at(eng::SceneObject* parent, const std::string& name, eng::Vec2 at, eng::Vec2 position,
                     eng::Vec2 size);
// The whole parent.
eng::SceneObject* fill(eng::SceneObject* parent, const std::string& name);

// A picture ("" draws a flat colour); nine-sliced with `slice` (left, top, right, bottom insets in
// layout units) when given.
void picture(eng::SceneObject* obj, const std::string& path, eng::Color color = kWhite, bool catchesTouches = false,
             std::vector<float> slice = {});
// The insets of our sliced pictures.
inline const std::vector<float> kCardSlice{36, 36, 36, 36};
inline const std::vector<float> kPillSlice{44, 40, 44, 48};
inline const std::vector<float> kPanelSlice{48, 48, 48, 56};
// A text in the current language; fits itself down to 24 units.
eng::Text* text(eng::SceneObject* obj, const std::string& content, float size, bool bold, eng::TextAnchor align,
                eng::Color color = kNavy);
// The sound every parents' button makes when pressed, as the game's other buttons do.
inline constexpr const char* kClickSound = "Sounds/mover";
// Gives the texts one size, the largest from maxSize down to minSize at which every one of them
// fits its rectangle (minSize when none does), so hints side by side never differ in size.
void sameSize(const std::vector<eng::Text*>& texts, float maxSize, float minSize);
// The object becomes a button with `path` as its picture; a press plays kClickSound first.
void button(eng::SceneObject* obj, const std::string& path, std::function<void()> onClick,
            std::vector<float> slice = {});
// A pill button centred on a point of the parent (as `at` places it), its label in white.
eng::SceneObject* pill(eng::SceneObject* parent, const std::string& name, eng::Vec2 where, eng::Vec2 position,
                       eng::Vec2 size, const std::string& label, std::function<void()> onClick,
                       const char* picture = "Images/parents/pill");
// An on/off switch picture on a button showing get(); a press calls set(!get()) and shows the
// result (so a switch always turns from what the setting is now, whoever changed it).
void toggleSwitch(eng::SceneObject* obj, std::function<bool()> get, std::function<void(bool)> set);
void showSwitch(eng::SceneObject* obj, bool on);

// A term of the parents' texts in the current language, "{0}" replaced by `arg`.
std::string term(const std::string& key, const std::string& arg = "");

}  // namespace game::parents::Widgets
