/*
 * Registers the cut record as a component and binds its six fields by name, after those that
 * Component reflects.
 */
#include "game/games/jigsaw/PuzzleMaker.h"

#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

ENG_REGISTER_COMPONENT(PuzzleMaker);

void PuzzleMaker::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("go_puzzleTargetImage", go_puzzleTargetImage).field("tex", tex).field("pieces", pieces);
    f.field("sliceCnt", sliceCnt).field("overlapFlag", overlapFlag).field("piecesCnt", piecesCnt);
}
