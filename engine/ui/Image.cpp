/*
 * Turns a UI rectangle, a sprite and a few layout settings into textured quads on a draw list.
 * Each draw first adds an invisible hit quad for the whole rectangle, then picks one path: nine
 * patches for a sliced image, or one quad whose box and uv are worked out together. Boxes are in
 * the object's local space with y up, while v runs down the picture, so vertical cuts are mirrored
 * between the two. Nothing is cached, so changed fields show at the next draw.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace eng {

ENG_REGISTER_COMPONENT(Image);

void Image::reflect(Fields& f) {
    Graphic::reflect(f);
    f.field("sprite", sprite).field("preserveAspect", preserveAspect).field("cover", cover);
    // The enums are exchanged as strings. On reading, a name that matches no branch below leaves
    // the current value alone.
    std::string t = type == ImageType::Sliced ? "sliced" : type == ImageType::Filled ? "filled" : "simple";
    std::string fm = fillMethod == FillMethod::Vertical ? "vertical" : "horizontal";
    f.field("imageType", t).field("fillMethod", fm);
    if (f.mode() == Fields::Mode::Read) {
        if (t == "sliced" || t == "Sliced")
            type = ImageType::Sliced;
        else if (t == "filled" || t == "Filled")
            type = ImageType::Filled;
        else if (t == "simple" || t == "Simple")
            type = ImageType::Simple;
        if (fm == "vertical" || fm == "Vertical")
            fillMethod = FillMethod::Vertical;
        else if (fm == "horizontal" || fm == "Horizontal")
            fillMethod = FillMethod::Horizontal;
    }
    f.field("slice", slice).field("fillOrigin", fillOrigin).field("fillAmount", fillAmount);
}

void Image::setNativeSize() {
    if (!sprite || !object()) return;
    object()->setRectSize(sprite->nativeSize());
}

namespace {
// Corners go round from low x, low y through high y, so a rotated or scaled transform keeps their
// order.
void quadFor(const Affine& m, const Rect& r, Vec2 out[4]) {
    out[0] = m.apply({r.x, r.y});
    out[1] = m.apply({r.x, r.y + r.h});
    out[2] = m.apply({r.x + r.w, r.y + r.h});
    out[3] = m.apply({r.x + r.w, r.y});
}

// True when the rectangle, drawn through these transforms, is an upright box holding the whole
// screen: what lies outside it is outside the screen too.
bool coversScreen(const Affine& worldToDraw, const Affine& localToWorld, const Rect& r) {
    Vec2 c[4];
    quadFor(localToWorld, r, c);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2& p : c) {
        p = worldToDraw.apply(p);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // A square turned by 45 degrees fails here: its top corner lies midway between x0 and x1. Its
    // bounding box could hold the screen while its own corners do not.
    for (const Vec2& p : c)  // every corner on the box's edge in x and in y: upright
        if ((std::abs(p.x - x0) > 0.01f && std::abs(p.x - x1) > 0.01f) ||
            (std::abs(p.y - y0) > 0.01f && std::abs(p.y - y1) > 0.01f))
            return false;
    Vec2 screen = Screen::size();
    return x0 <= 0.01f && y0 <= 0.01f && x1 >= screen.x - 0.01f && y1 >= screen.y - 0.01f;
}
}  // namespace

void Image::draw(DrawList& list) {
    if (!object()->hasRect()) return;
    Rect r = object()->rectLocal();
    // Written as a negated test so that a NaN size also returns.
    if (!(r.w > 0 && r.h > 0)) return;
    Affine m = object()->localToWorld();
    Color col = drawColor();
    Vec2 c[4];

    // Uses the full rectangle, so the parts left bare by a partial fill or a kept aspect still
    // take the pointer.
    addRaycastQuad(list);
    // Without a sprite or exactly four insets, a sliced image falls through to the single quad.
    bool sliced = type == ImageType::Sliced && sprite && slice.size() == 4;
    if (sliced) {
        drawSliced(list, r);
        return;
    }
    Rect uv{0, 0, 1, 1};
    Rect box = r;
    bool haveAspect = sprite && sprite->width() > 0 && sprite->height() > 0;
    if (cover && haveAspect && type == ImageType::Simple) {
        float aspect = static_cast<float>(sprite->width()) / sprite->height();
        Vec2 pivot = object()->rect().pivot;
        // A square picture in a 200 x 100 rectangle shows half its height: at pivot y 0.5, v runs
        // from 0.25 to 0.75; at pivot y 1 the top half is kept.
        if (r.w / r.h > aspect) {  // wider than the picture: its top and bottom are cut
            float shown = aspect * r.h / r.w;
            uv = {0, (1 - shown) * (1 - pivot.y), 1, shown};  // v runs down, pivot y up
        } else {
            float shown = r.w / (aspect * r.h);
            uv = {(1 - shown) * pivot.x, 0, shown, 1};
        }
        if (coversScreen(list.layer().worldToDraw, m, r)) {
            // Cut where nothing shows anyway: the whole picture, its cut parts off the screen.
            box = {r.x - uv.x / uv.w * r.w, r.y - (1 - uv.y - uv.h) / uv.h * r.h, r.w / uv.w, r.h / uv.h};
            uv = {0, 0, 1, 1};
        }
    } else if (preserveAspect && haveAspect) {
        float aspect = static_cast<float>(sprite->width()) / sprite->height();
        Vec2 pivot = object()->rect().pivot;
        if (r.w / r.h > aspect) {
            // The spare width is shared out by the pivot: 0 keeps the picture left, 1 right.
            float w = r.h * aspect;
            box.x += (r.w - w) * pivot.x;
            box.w = w;
        } else {
            float h = r.w / aspect;
            box.y += (r.h - h) * pivot.y;
            box.h = h;
        }
    }
    if (type == ImageType::Filled) {
        // A fill amount that is not finite counts as full.
        float a = clamp01(std::isfinite(fillAmount) ? fillAmount : 1.0f);
        if (fillMethod == FillMethod::Horizontal) {
            // Box and uv are cut by the same share, so the picture is revealed, not squeezed. With
            // width 100, amount 0.25 and origin 1, the box moves right by 75 and u starts at 0.75.
            float w = box.w * a;
            if (fillOrigin == 1) {
                box.x += box.w - w;
                uv = {1 - a, 0, a, 1};
            } else {
                uv = {0, 0, a, 1};
            }
            box.w = w;
        } else {
            float h = box.h * a;
            if (fillOrigin == 1) {
                box.y += box.h - h;
                uv = {0, 0, 1, a};  // v runs down: the top part of the picture
            } else {
                uv = {0, 1 - a, 1, a};
            }
            box.h = h;
        }
    }
    if (box.w <= 0 || box.h <= 0) return;
    quadFor(m, box, c);
    list.addQuad(sprite, c, col, this, false, sortingOrder, uv);
}

void Image::drawSliced(DrawList& list, const Rect& r) {
    Affine m = object()->localToWorld();
    Color col = drawColor();
    Vec2 native = sprite->nativeSize();
    // Insets are ordered left, top, right, bottom; negative or non-finite ones count as 0.
    auto ins = [&](size_t i) { return std::isfinite(slice[i]) ? std::max(0.0f, slice[i]) : 0.0f; };
    float l = ins(0), t = ins(1), rr = ins(2), b = ins(3);
    // Insets in the picture (uv) and in the rectangle (shrunk evenly when they do not fit).
    float ul = native.x > 0 ? l / native.x : 0, ur = native.x > 0 ? rr / native.x : 0;
    float vt = native.y > 0 ? t / native.y : 0, vb = native.y > 0 ? b / native.y : 0;
    // With left and right insets of 30 in a width of 40, kx is 2/3: each border becomes 20 wide
    // and the middle column gets no room. The uv insets stay unscaled, so the borders are
    // squeezed, not cropped.
    float kx = (l + rr) > r.w ? r.w / (l + rr) : 1.0f, ky = (t + b) > r.h ? r.h / (t + b) : 1.0f;
    float xs[4] = {r.x, r.x + l * kx, r.x + r.w - rr * kx, r.x + r.w};
    float ys[4] = {r.y + r.h, r.y + r.h - t * ky, r.y + b * ky, r.y};  // top to bottom
    float us[4] = {0, ul, 1 - ur, 1};
    float vs[4] = {0, vt, 1 - vb, 1};
    Vec2 c[4];
    for (int row = 0; row < 3; ++row)
        for (int col3 = 0; col3 < 3; ++col3) {
            Rect box{xs[col3], ys[row + 1], xs[col3 + 1] - xs[col3], ys[row] - ys[row + 1]};
            Rect uv{us[col3], vs[row], us[col3 + 1] - us[col3], vs[row + 1] - vs[row]};
            // Drops patches without area, such as those of a zero inset, and the middle ones when
            // opposite insets meet or overlap in the picture.
            if (box.w <= 0 || box.h <= 0 || uv.w <= 0 || uv.h <= 0) continue;
            quadFor(m, box, c);
            list.addQuad(sprite, c, col, this, false, sortingOrder, uv);
        }
}

}  // namespace eng
