#pragma once
// A record of how a piece layout was cut: the target picture, the pieces' images, the grid
// (columns, rows), which edges overlap and the piece count. It does nothing at run time; the
// cutter (tools/jigsaw) made the layouts and PuzzleLayout fills in what the layout file says.
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace eng {
class Image;
class Texture;
}  // namespace eng

class PuzzleMaker : public eng::Component {
    ENG_COMPONENT(PuzzleMaker)
public:
    eng::SceneObject* go_puzzleTargetImage = nullptr;
    std::shared_ptr<eng::Texture> tex;
    std::vector<eng::Image*> pieces;
    std::vector<int> sliceCnt{0, 0};     // columns, rows
    std::vector<int> overlapFlag{0, 0};  // x, y
    int piecesCnt = 0;

    void reflect(eng::Fields& f) override;
};
