#include "game/games/jigsaw/PuzzlePieceImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Frame.h"
#include "engine/core/SceneObject.h"
#include "engine/render/DrawList.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"

ENG_REGISTER_COMPONENT(PuzzlePieceImage);

void PuzzlePieceImage::reflect(eng::Fields& f) {
    Image::reflect(f);
    f.field("mask", mask).field("edge", edge).field("region", region).field("boardSize", boardSize);
}

void PuzzlePieceImage::setPicture(std::shared_ptr<eng::Texture> picture) { picture_ = std::move(picture); }

namespace {
// Whole pixels that hold `drawn` pixels (drawn sizes wobble by a hair as a piece moves).
int wholePixels(float drawn) { return std::max(1, static_cast<int>(std::ceil(drawn - 0.01f))); }

// The first piece of a board to be cut has its siblings' masks and rims (and the board picture)
// decoded side by side first: they are cut in the same frame, each reading its files. `half`: the
// pieces are cut from the half-size pictures (they share one scale, so the first one tells).
void decodeSiblingsAhead(const eng::SceneObject* piece, bool half) {
    const eng::SceneObject* layout = piece ? piece->parent() : nullptr;
    if (!layout) return;
    std::vector<std::pair<eng::Texture*, bool>> files;
    auto want = [&](const std::shared_ptr<eng::Texture>& full) {
        // The half-size pictures are resources of their own, held by the resource cache.
        std::shared_ptr<eng::Texture> t = half ? PuzzlePieceImage::halfOf(full.get()) : full;
        if (t && t->needsDecodeToRead()) files.emplace_back(t.get(), false);
    };
    for (int i = 0; i < layout->childCount(); ++i) {
        const eng::SceneObject* sibling = layout->child(i);
        if (!sibling->activeInHierarchy() || sibling->childCount() == 0) continue;
        if (auto* img = sibling->child(0)->getComponent<PuzzlePieceImage>()) {
            want(img->mask);
            want(img->edge);
            want(img->picture());
        }
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    eng::Texture::decodeAhead(files);
}
}  // namespace

bool PuzzlePieceImage::composesAsDrawn() {
    if (composeSize != ComposeSize::Auto) return composeSize == ComposeSize::Drawn;
    const eng::Frame* f = eng::Frame::current();
    return f && !f->headless();
}

std::shared_ptr<eng::Texture> PuzzlePieceImage::halfOf(const eng::Texture* t) {
    if (!t || t->resourcePath().empty()) return nullptr;
    const std::string path = t->resourcePath() + ".half";
    if (!eng::Resources::exists(path)) return nullptr;
    auto half = eng::Resources::load<eng::Texture>(path);
    // Half the size, rounded either way; anything else is some other picture.
    auto halfOfSide = [](int full, int h) { return h == full / 2 || h == (full + 1) / 2; };
    if (!half || !halfOfSide(t->width(), half->width()) || !halfOfSide(t->height(), half->height())) return nullptr;
    return half;
}

void PuzzlePieceImage::composeIfNeeded() {
    const bool bigger = size_.x > composedSize_.x || size_.y > composedSize_.y;
    if (haveComposed_ && composedFrom_.lock() == picture_ && !bigger) return;
    // Drawn no larger than the half-size pictures: cut from those, a quarter of the pixels to decode.
    const eng::Texture *board = picture_.get(), *m = mask.get(), *e = edge.get();
    std::shared_ptr<eng::Texture> halfBoard, halfMask, halfEdge;
    usedHalf_ = false;
    if (size_.x > 0 && m && board && (halfMask = halfOf(m)) && size_.x <= halfMask->width() &&
        size_.y <= halfMask->height() && (halfBoard = halfOf(board)) && (!e || (halfEdge = halfOf(e)))) {
        board = halfBoard.get(), m = halfMask.get(), e = halfEdge.get();
        usedHalf_ = true;
    }
    if (m && m->needsDecodeToRead()) decodeSiblingsAhead(object()->parent(), usedHalf_);
    sprite = compose(board, boardSize, region, m, e, size_.x, size_.y);
    // The density that keeps the native size of the mask the scene laid out.
    if (sprite && mask && mask->width() > 0)
        sprite->setDensity(mask->density() * static_cast<float>(sprite->width()) / static_cast<float>(mask->width()));
    composedFrom_ = picture_;
    composedSize_ = size_;
    haveComposed_ = true;
    if (sprite) ++composed_;
}

void PuzzlePieceImage::draw(eng::DrawList& list) {
    if (composesAsDrawn() && object()->hasRect()) {
        // The largest size this piece was drawn at: its size at its place on the board, the list
        // and the pick animation drawing it smaller. A copy a few per cent short is kept.
        const eng::Rect r = object()->rectLocal();
        const eng::Affine m = list.layer().worldToDraw * object()->localToWorld();
        const eng::Vec2 across = m.applyVector({r.w, 0}), down = m.applyVector({0, r.h});
        const float w = std::hypot(across.x, across.y), h = std::hypot(down.x, down.y);
        if (std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0) {
            const int pw = wholePixels(w), ph = wholePixels(h);
            if (pw > composedSize_.x * 1.02f + 1 || ph > composedSize_.y * 1.02f + 1 || !haveComposed_)
                size_ = {std::max(pw, size_.x), std::max(ph, size_.y)};
        }
    } else {
        size_ = {};
    }
    composeIfNeeded();
    if (!sprite) return;
    Image::draw(list);
}

void PuzzlePieceImage::onDisable() {
    Image::onDisable();
    sprite.reset();
    composedFrom_.reset();
    haveComposed_ = false;
    composedSize_ = {};
}

std::shared_ptr<eng::Texture> PuzzlePieceImage::compose(const eng::Texture* board, eng::Vec2 boardSize,
                                                        eng::Rect region, const eng::Texture* mask,
                                                        const eng::Texture* edge, int width, int height) {
    const eng::PixelView src = eng::PixelView::of(board);
    if (!src.valid() || !(boardSize.x > 0 && boardSize.y > 0) || !(region.w > 0 && region.h > 0)) return nullptr;
    const eng::PixelView m = eng::PixelView::of(mask);
    const eng::PixelView e = eng::PixelView::of(edge);
    // Board pixels per board unit, and the output's size: the mask's, else the region at the
    // board's resolution.
    double kx = src.width / static_cast<double>(boardSize.x), ky = src.height / static_cast<double>(boardSize.y);
    int ow = m.valid() ? m.width : std::max(1, static_cast<int>(std::lround(region.w * kx)));
    int oh = m.valid() ? m.height : std::max(1, static_cast<int>(std::lround(region.h * ky)));
    if (static_cast<int64_t>(ow) * oh > (int64_t(1) << 26)) return nullptr;  // far beyond any board
    bool edgeFits = e.valid() && e.width == ow && e.height == oh;

    eng::PixelBuffer out(ow, oh);
    if (!out.valid()) return nullptr;
    // Pixels of `width` x `height`, smaller than the mask's: the whole composition is filtered down.
    const int fw = width > 0 ? std::min(width, ow) : ow, fh = height > 0 ? std::min(height, oh) : oh;
    // Output pixel i covers board units region.x + (i + 0.5) * region.w / ow; sampled nearest.
    std::vector<int> col(static_cast<size_t>(ow));
    for (int i = 0; i < ow; ++i)
        col[static_cast<size_t>(i)] = static_cast<int>(std::floor((region.x + (i + 0.5) * region.w / ow) * kx));
    for (int j = 0; j < oh; ++j) {
        int sy = static_cast<int>(std::floor((region.y + (j + 0.5) * region.h / oh) * ky));
        uint8_t* row = out.row(j);
        for (int i = 0; i < ow; ++i) {
            uint8_t* o = row + i * 4;
            int sx = col[static_cast<size_t>(i)];
            uint32_t r = 0, g = 0, b = 0, a = 0;
            if (sx >= 0 && sy >= 0 && sx < src.width && sy < src.height) {
                const uint8_t* p = src.at(sx, sy);
                r = p[0], g = p[1], b = p[2];
                uint32_t ma = m.valid() ? m.at(i, j)[3] : 255u;
                a = (p[3] * ma + 127) / 255;
            }
            if (edgeFits) {
                const uint8_t* q = e.at(i, j);
                uint32_t ea = q[3];
                if (ea) {
                    // q over (r, g, b, a), straight alpha.
                    uint32_t da = a * (255 - ea) / 255;
                    uint32_t oa = ea + da;
                    r = (q[0] * ea + r * da) / oa;
                    g = (q[1] * ea + g * da) / oa;
                    b = (q[2] * ea + b * da) / oa;
                    a = oa;
                }
            }
            o[0] = static_cast<uint8_t>(r);
            o[1] = static_cast<uint8_t>(g);
            o[2] = static_cast<uint8_t>(b);
            o[3] = static_cast<uint8_t>(a);
        }
    }
    float density = mask ? mask->density() : board->density();
    if (fw == ow && fh == oh) return std::move(out).toTexture(density);
    eng::PixelBuffer small(fw, fh);
    if (!small.valid()) return nullptr;
    // The renderer's own filter for a picture drawn smaller: a piece looks as it did scaled from
    // full size.
    eng::filterDown(out.view(), small.span());
    return std::move(small).toTexture(density * static_cast<float>(fw) / static_cast<float>(ow));
}
