/*
 * Draws a sprite as one quad: pixel size and pivot give local corners, the object's transform
 * places them, and flips touch only the uv rectangle.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/DrawList.h"

namespace eng {

ENG_REGISTER_COMPONENT(SpriteRenderer);

void SpriteRenderer::reflect(Fields& f) {
    Component::reflect(f);
    f.field("sprite", sprite).field("color", color).field("sortingOrder", sortingOrder);
    f.field("pixelsPerUnit", pixelsPerUnit).field("pivot", pivot).field("flipX", flipX).field("flipY", flipY);
}

Vec2 SpriteRenderer::size() const {
    if (!sprite || pixelsPerUnit <= 0) return {0, 0};
    return {sprite->width() / pixelsPerUnit, sprite->height() / pixelsPerUnit};
}

void SpriteRenderer::worldCorners(Vec2 out[4]) const {
    Vec2 s = size();
    // A 200x100 picture at 100 pixels per unit with pivot 0.5, 0.5 starts at -1, -0.5.
    float x0 = -pivot.x * s.x, y0 = -pivot.y * s.y;
    Affine m = object()->localToWorld();
    out[0] = m.apply({x0, y0});
    out[1] = m.apply({x0, y0 + s.y});
    out[2] = m.apply({x0 + s.x, y0 + s.y});
    out[3] = m.apply({x0 + s.x, y0});
}

void SpriteRenderer::draw(DrawList& list) {
    if (!sprite) return;
    Vec2 c[4];
    worldCorners(c);
    Rect uv{0, 0, 1, 1};
    if (flipX) uv = {1, uv.y, -1, uv.h};
    // Keeps uv.x and uv.w from the step above, so both flips together give {1, 1, -1, -1}.
    if (flipY) uv = {uv.x, 1, uv.w, -1};
    list.addQuad(sprite, c, color, this, false, sortingOrder, uv);
}

}  // namespace eng
