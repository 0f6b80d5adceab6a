#pragma once
// Shows a piece of a board picture: the picture's region `region` (board units, origin top-left,
// y down) with the alpha of `mask` (the piece's shape, white inside, covering exactly that region),
// and the rim picture `edge` drawn over it. The result is composed on the CPU into a picture of
// the mask's size, once per new board picture (at the next draw after setPicture), and drawn as
// an Image. The composed picture is dropped while the object is inactive and composed again when
// it is shown.
//
// In a window the piece is composed at the largest size it was drawn at (in whole pixels, at most
// the mask's size), filtered down from the mask's size as the renderer filters a picture drawn
// smaller: two dozen pieces cut from a picture at twice the board's size would otherwise hold
// four to six times the pixels they show. A piece drawn more than a few per cent larger than its
// composition (a window made larger) is composed again at the new size. Drawn no larger than the
// half-size pictures beside the board, mask and rim ("<path>.half"), it is cut from those.
// Headless (fixed frames,
// captures that scale every picture from its full size) it is composed at the mask's size.
//
// Without a mask the region is shown as a plain rectangle; without a board picture nothing is
// drawn.
#include <memory>

#include "engine/ui/Image.h"

namespace eng {
class PixelBuffer;
class Texture;
}  // namespace eng

class PuzzlePieceImage : public eng::Image {
    ENG_COMPONENT(PuzzlePieceImage)
public:
    struct PixelSize {
        int x = 0, y = 0;
    };
    std::shared_ptr<eng::Texture> mask;
    std::shared_ptr<eng::Texture> edge;
    eng::Rect region;               // board units, origin top-left, y down
    eng::Vec2 boardSize{960, 600};  // the board picture's size in board units

    void reflect(eng::Fields& f) override;
    void draw(eng::DrawList& list) override;
    void onDisable() override;

    void setPicture(std::shared_ptr<eng::Texture> picture);
    const std::shared_ptr<eng::Texture>& picture() const { return picture_; }
    // Composes now if the picture changed since the last composition.
    void composeIfNeeded();
    int composeCount() const { return composed_; }

    // The composition itself: region of `board` × alpha of `mask`, `edge` over it, at the mask's
    // size, or filtered down to `width` x `height` pixels where they are positive and smaller (the
    // density scaled to match, so its native size stays). Null without a board picture.
    static std::shared_ptr<eng::Texture> compose(const eng::Texture* board, eng::Vec2 boardSize, eng::Rect region,
                                                 const eng::Texture* mask, const eng::Texture* edge, int width = 0,
                                                 int height = 0);

    // Which size pieces are composed at: Auto is the drawn size in a window and the mask's size
    // headless; tests choose either.
    enum class ComposeSize { Auto, Mask, Drawn };
    static inline ComposeSize composeSize = ComposeSize::Auto;
    static bool composesAsDrawn();
    // The size (pixels) of the current composition; 0 x 0 before the first.
    PixelSize composedSize() const { return composedSize_; }
    // Whether the current composition was cut from the half-size pictures.
    bool composedFromHalf() const { return usedHalf_; }
    // The picture "<t's path>.half" when there is one of half t's size; else null.
    static std::shared_ptr<eng::Texture> halfOf(const eng::Texture* t);

private:
    std::shared_ptr<eng::Texture> picture_;
    std::weak_ptr<eng::Texture> composedFrom_;  // the picture `sprite` was composed from
    bool haveComposed_ = false;
    PixelSize size_{};          // the size to compose at (0: the mask's)
    PixelSize composedSize_{};  // what size_ was at the last composition
    bool usedHalf_ = false;
    int composed_ = 0;
};
