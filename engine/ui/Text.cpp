/*
 * Lays a text out, rasterizes it and places the result as one quad in the object's rectangle. Each
 * draw() works out how many pixels one local unit covers, turns rectangle and font size into
 * pixels, and collects what shapes the glyph image in a key; a new image is made only when that
 * key changes. With bestFit a second key guards the size search in the same way. The preferred
 * sizes take a separate path that ignores the current scale, so layout code can ask for them
 * without a draw.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/ui/TextLayout.h"

namespace eng {

ENG_REGISTER_COMPONENT(Text);

namespace {
constexpr int kMaxPixelSize = 1024;
constexpr float kMeasurePixels = 64;  // preferred sizes are measured at no less than this size

// Square root of the area factor, so rotation and mirroring do not matter. An uneven scale gives
// the geometric mean: 2 by 8 counts as 4.
float axisScale(const Affine& m) {
    float det = std::fabs(m.a * m.d - m.b * m.c);
    return std::sqrt(det);
}
}  // namespace

Text::Text() {
    raycastTarget = false;
    color = {0.2f, 0.2f, 0.2f, 1};
}
Text::~Text() = default;

void Text::reflect(Fields& f) {
    Graphic::reflect(f);
    f.field("text", text).field("fontSize", fontSize).field("language", language).field("bold", bold);
    std::string align = textAnchorName(alignment);
    f.field("alignment", align);
    // The current alignment is the fallback, so an unknown name changes nothing.
    if (f.mode() == Fields::Mode::Read) alignment = parseTextAnchor(align, alignment);
    f.field("wrap", wrap).field("truncate", truncate).field("bestFit", bestFit);
    f.field("bestFitMinSize", bestFitMinSize).field("bestFitMaxSize", bestFitMaxSize).field("lineSpacing", lineSpacing);
}

// Measures in font pixels and divides back to canvas units. Small fonts are measured enlarged, so
// whole-pixel rounding weighs less: fontSize 16 is laid out at 64 pixels and the result divided by
// 4.
Vec2 Text::measureBlock(int maxWidth) const {
    if (text.empty() || !(fontSize > 0) || !std::isfinite(fontSize)) return {0, 0};
    float k = fontSize < kMeasurePixels ? kMeasurePixels / fontSize : 1.0f;
    int px = std::clamp(static_cast<int>(std::lround(fontSize * k)), 1, kMaxPixelSize);
    // Taken again from the size really used, after rounding and clamping: fontSize 2000 is
    // measured at 1024 pixels, so k becomes 0.512.
    k = px / fontSize;
    TTF_Font* font = FontLibrary::font(face(), px, bold);
    if (!font) return {0, 0};
    TextBlock b = TextLayout::layout(font, text, maxWidth > 0 ? static_cast<int>(maxWidth * k) : 0, lineSpacing);
    return {b.width / k, b.height / k};
}

float Text::preferredWidth() const { return measureBlock(0).x; }

float Text::preferredHeight() const {
    int w = wrap && object() ? static_cast<int>(std::floor(object()->rectSize().x)) : 0;
    return measureBlock(w > 0 ? w : 0).y;
}

// Binary search over whole pixel sizes; it relies on a text that fits at one size also fitting at
// smaller ones. A minimum above the maximum is lowered to the maximum.
int Text::fittedPixelSize(float ppu, int widthPx, int heightPx) const {
    float maxSize = bestFitMaxSize > 0 ? bestFitMaxSize : fontSize;
    int hi = std::clamp(static_cast<int>(std::lround(maxSize * ppu)), 1, kMaxPixelSize);
    int lo = std::clamp(static_cast<int>(std::lround(std::max(1.0f, bestFitMinSize) * ppu)), 1, hi);
    auto fits = [&](int px) {
        TTF_Font* font = FontLibrary::font(face(), px, bold);
        if (!font) return true;
        TextBlock b = TextLayout::layout(font, text, wrap ? widthPx : 0, lineSpacing);
        return b.height <= heightPx && b.width <= widthPx;
    };
    if (fits(hi)) return hi;
    while (lo < hi) {  // largest size that fits; lo when none does
        // Rounds up so the range shrinks each time: with lo 10 and hi 11, a mid of 10 that fits
        // would loop forever.
        int mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

void Text::draw(DrawList& list) {
    if (!object()->hasRect()) return;
    addRaycastQuad(list);
    Affine toDraw = list.layer().worldToDraw * object()->localToWorld();
    float ppu = axisScale(toDraw);
    // The negated comparisons also catch NaN. Clearing the key along with the texture forces a
    // render at the next drawable state, because a real key has a pixel size of at least 1.
    if (text.empty() || !(ppu > 1e-4f) || !std::isfinite(ppu) || !(fontSize > 0) || !std::isfinite(fontSize)) {
        texture_.reset();
        key_ = {};
        return;
    }
    Rect r = object()->rectLocal();
    // A rect from content may be absurd (negative, huge, not finite): no text, never a wrapped size.
    constexpr float kMaxTextPx = 8192;
    float widthF = std::floor(r.w * ppu + 0.5f), heightF = std::floor(r.h * ppu + 0.5f);
    if (!std::isfinite(widthF) || !std::isfinite(heightF)) {
        texture_.reset();
        key_ = {};
        return;
    }
    int widthPx = static_cast<int>(std::clamp(widthF, 1.0f, kMaxTextPx));
    int heightPx = static_cast<int>(std::clamp(heightF, 1.0f, kMaxTextPx));
    Vec2 align = anchorFractions(alignment);

    Key k;
    k.text = text;
    if (bestFit) {
        // The search lays the text out several times: only when its inputs change.
        FitKey fk{
            text,        widthPx, heightPx, static_cast<int>(face()), ppu, fontSize, bestFitMinSize, bestFitMaxSize,
            lineSpacing, bold,    wrap};
        if (!(fk == fitKey_)) {
            fitKey_ = fk;
            fitResult_ = fittedPixelSize(ppu, widthPx, heightPx);
        }
        k.pixelSize = fitResult_;
    } else {
        k.pixelSize = std::clamp(static_cast<int>(std::lround(fontSize * ppu)), 1, kMaxPixelSize);
    }
    k.wrapWidth = wrap ? widthPx : 0;
    // Zero while the option is off, so a change of height alone does not render the text again;
    // wrapWidth works the same way for the width.
    k.maxHeight = truncate ? heightPx : 0;
    k.face = static_cast<int>(face());
    k.bold = bold;
    k.lineSpacing = lineSpacing;
    k.hAlign = align.x;
    if (!(k == key_)) {
        // Stored before rendering, so a missing font or failed render is not tried again until the
        // key changes.
        key_ = k;
        texture_.reset();
        if (TTF_Font* font = FontLibrary::font(static_cast<FontFace>(k.face), k.pixelSize, bold)) {
            TextBlock b = TextLayout::layout(font, text, k.wrapWidth, lineSpacing);
            if (truncate) TextLayout::truncate(b, heightPx);
            if (SDL_Surface* s = TextLayout::render(font, b, align.x)) texture_ = Texture::fromSurface(s, ppu);
        }
        ++renders_;
    }
    if (!texture_) return;

    // Texture size in local units; the block is placed in the rectangle by the alignment.
    float tw = texture_->width() / ppu, th = texture_->height() / ppu;
    float x0 = r.x + (r.w - tw) * align.x;
    // Local y points up while align.y counts from the top: in a rectangle 100 high, a block 40
    // high at 0.5 has its top at r.y + 70.
    float yTop = r.y + r.h - (r.h - th) * align.y;
    // Whole pixels for the top-left corner: glyphs stay sharp instead of being resampled.
    Vec2 d = toDraw.apply({x0, yTop});
    Vec2 snap{std::round(d.x) - d.x, std::round(d.y) - d.y};
    // The correction is in draw pixels and has to go back to local units. The ppu check above
    // keeps the determinant off zero, so the inverse exists.
    Vec2 local = toDraw.inverse().applyVector(snap);
    x0 += local.x;
    yTop += local.y;
    Affine m = object()->localToWorld();
    Vec2 c[4] = {m.apply({x0, yTop - th}), m.apply({x0, yTop}), m.apply({x0 + tw, yTop}),
                 m.apply({x0 + tw, yTop - th})};
    list.addQuad(texture_, c, drawColor(), this, false, sortingOrder);
}

}  // namespace eng
