#pragma once
// Nine anchor points of a box, used for text alignment and a layout group's child alignment.
#include <string>

#include "engine/core/Math.h"

namespace eng {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Fractions of the anchor: x 0 left .. 1 right; y 0 top .. 1 bottom.
inline Vec2 anchorFractions(TextAnchor a) {
    int i = static_cast<int>(a);
    if (i < 0 || i > 8) i = 0;
    return {(i % 3) * 0.5f, (i / 3) * 0.5f};
}
// "UpperLeft" ... "LowerRight" (also "upper-left", "middle-center", "center"); unknown names give
// `fallback`.
TextAnchor parseTextAnchor(const std::string& name, TextAnchor fallback);
const char* textAnchorName(TextAnchor a);

}  // namespace eng
