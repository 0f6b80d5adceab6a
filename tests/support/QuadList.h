#pragma once
// Draw lists for renderer tests: pictures or flat colours placed by their box in draw pixels,
// turned about their centre, in the order given (the last on top).
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace testsupport {

struct Quad {
    std::shared_ptr<eng::Texture> tex;  // null: a flat colour
    eng::Rect at;                       // draw pixels
    float turn = 0;                     // a turned quad takes the geometry path
    eng::Color color{1, 1, 1, 1};
};

eng::DrawList listOf(const std::vector<Quad>& quads);

}  // namespace testsupport
