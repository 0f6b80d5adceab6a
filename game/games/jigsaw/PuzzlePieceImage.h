#pragma once
// Shows a piece of a board picture: the picture's region `region` (board units, origin top-left,
// y down) with the alpha of `mask` (the piece's shape, white inside, covering exactly that region),
// and the rim picture `edge` drawn over it. The result is composed on the CPU into a picture of
// the mask's size, once per new board picture (at the next draw after setPicture), and drawn as
// an Image. The composed picture is dropped while the object is inactive and composed again when
// it is shown.
//
// Without a mask the region is shown as a plain rectangle; without a board picture nothing is
// drawn.
#include <memory>

#include "engine/ui/Image.h"

namespace eng {
class Texture;
}

class PuzzlePieceImage : public eng::Image {
    ENG_COMPONENT(PuzzlePieceImage)
public:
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

    // The composition itself: region of `board` × alpha of `mask`, `edge` over it. Null without a
    // board picture.
    static std::shared_ptr<eng::Texture> compose(const eng::Texture* board, eng::Vec2 boardSize, eng::Rect region,
                                                 const eng::Texture* mask, const eng::Texture* edge);

private:
    std::shared_ptr<eng::Texture> picture_;
    std::weak_ptr<eng::Texture> composedFrom_;  // the picture `sprite` was composed from
    bool haveComposed_ = false;
    int composed_ = 0;
};
