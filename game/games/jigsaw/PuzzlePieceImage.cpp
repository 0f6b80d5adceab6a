#include "game/games/jigsaw/PuzzlePieceImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/Texture.h"

ENG_REGISTER_COMPONENT(PuzzlePieceImage);

void PuzzlePieceImage::reflect(eng::Fields& f) {
    Image::reflect(f);
    f.field("mask", mask).field("edge", edge).field("region", region).field("boardSize", boardSize);
}

void PuzzlePieceImage::setPicture(std::shared_ptr<eng::Texture> picture) { picture_ = std::move(picture); }

namespace {
// The first piece of a board to be cut has its siblings' masks and rims (and the board picture)
// decoded side by side first: they are cut in the same frame, each reading its files.
void decodeSiblingsAhead(const eng::SceneObject* piece) {
    const eng::SceneObject* layout = piece ? piece->parent() : nullptr;
    if (!layout) return;
    std::vector<std::pair<eng::Texture*, bool>> files;
    auto want = [&](const std::shared_ptr<eng::Texture>& t) {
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

void PuzzlePieceImage::composeIfNeeded() {
    if (haveComposed_ && composedFrom_.lock() == picture_) return;
    if (mask && mask->needsDecodeToRead()) decodeSiblingsAhead(object()->parent());
    sprite = compose(picture_.get(), boardSize, region, mask.get(), edge.get());
    composedFrom_ = picture_;
    haveComposed_ = true;
    if (sprite) ++composed_;
}

void PuzzlePieceImage::draw(eng::DrawList& list) {
    composeIfNeeded();
    if (!sprite) return;
    Image::draw(list);
}

void PuzzlePieceImage::onDisable() {
    Image::onDisable();
    sprite.reset();
    composedFrom_.reset();
    haveComposed_ = false;
}

std::shared_ptr<eng::Texture> PuzzlePieceImage::compose(const eng::Texture* board, eng::Vec2 boardSize,
                                                        eng::Rect region, const eng::Texture* mask,
                                                        const eng::Texture* edge) {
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
    return std::move(out).toTexture(density);
}
