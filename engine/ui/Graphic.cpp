#include "engine/ui/Graphic.h"

#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"

namespace eng {

Graphic::Graphic() { setDrawable(true); }

Graphic::~Graphic() = default;

void Graphic::reflect(Fields& f) {
    Component::reflect(f);
    f.field("color", color).field("raycastTarget", raycastTarget).field("sortingOrder", sortingOrder);
}

Canvas* Graphic::canvas() const { return object() ? object()->getComponentInParent<Canvas>() : nullptr; }

void Graphic::addRaycastQuad(DrawList& list) {
    if (!raycastTarget || !object()->hasRect()) return;
    Vec2 c[4];
    object()->worldCorners(c);
    // Hit quads ignore drawing effects of the layer (a pressed button drawn smaller must stay
    // pressable to its edges): place them through the canvas's own transform.
    Affine base;
    if (Canvas* cv = Canvas::rootOf(object()))
        base = cv->worldToDraw();
    else if (Camera* cam = Camera::main())
        base = cam->worldToDraw();
    else
        base = list.layer().worldToDraw;
    const Affine& cur = list.layer().worldToDraw;
    auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-4f * (1 + std::fabs(a) + std::fabs(b)); };
    if (!(near(base.a, cur.a) && near(base.b, cur.b) && near(base.c, cur.c) && near(base.d, cur.d) &&
          near(base.tx, cur.tx) && near(base.ty, cur.ty))) {
        Affine fix = cur.inverse() * base;
        for (auto& p : c) p = fix.apply(p);
    }
    list.addQuad(nullptr, c, Color::clear(), this, true, sortingOrder);
}

}  // namespace eng
