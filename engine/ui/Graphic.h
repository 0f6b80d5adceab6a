#pragma once
// Base of the UI's visible elements (Image, Text): a colour, a hit-test flag and the object's UI
// rectangle. Drawn under the layer of the canvas above it (or through the main camera in world
// units when there is none).
//
// The event system hits only draw items whose owner id resolves to a live Graphic: a custom UI drawable that
// wants to catch the pointer derives from Graphic and marks its quads raycastTarget.
#include "engine/core/Component.h"
#include "engine/render/AnimTargets.h"

namespace eng {

class Canvas;
class DrawList;

class Graphic : public Component, public IColorTarget {
public:
    Graphic();
    ~Graphic() override;

    Color color = Color::white();
    bool raycastTarget = true;
    // Drawing order inside its canvas: higher is drawn later (above), equal keeps hierarchy order.
    int sortingOrder = 0;
    // Multiplied into `color` when drawing: the pressed / disabled look of a selectable. Not saved.
    Color tint = Color::white();

    void reflect(Fields& f) override;

    Color getColor() const override { return color; }
    void setColor(Color c) override { color = c; }

    // The nearest canvas above (or on) the object; null for a rectangle drawn in world units.
    Canvas* canvas() const;

protected:
    Color drawColor() const { return color * tint; }
    // Adds the rectangle as an invisible quad that only hit tests see.
    void addRaycastQuad(DrawList& list);
};

}  // namespace eng
