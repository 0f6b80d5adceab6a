#pragma once
// A picture in world space, centred on its object (pivot `pivot`, 0..1 from the bottom-left),
// sized pixels / pixelsPerUnit world units before the object's scale.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/AnimTargets.h"
#include "engine/render/Texture.h"

namespace eng {

// Animation clips drive `color` and `sprite` through IColorTarget / ISpriteTarget.
class SpriteRenderer : public Component, public IColorTarget, public ISpriteTarget {
    ENG_COMPONENT(SpriteRenderer)
public:
    SpriteRenderer() { setDrawable(true); }
    std::shared_ptr<Texture> sprite;
    Color color = Color::white();
    int sortingOrder = 0;
    float pixelsPerUnit = 100;
    Vec2 pivot{0.5f, 0.5f};
    bool flipX = false;
    bool flipY = false;

    void reflect(Fields& f) override;
    void draw(DrawList& list) override;
    Vec2 size() const;  // local size in world units
    // World corners of the drawn quad (bottom-left, top-left, top-right, bottom-right).
    void worldCorners(Vec2 out[4]) const;

    // Animation targets.
    Color getColor() const override { return color; }
    void setColor(Color c) override { color = c; }
    std::shared_ptr<Texture> getSprite() const override { return sprite; }
    void setSprite(std::shared_ptr<Texture> picture) override { sprite = std::move(picture); }
};

}  // namespace eng
