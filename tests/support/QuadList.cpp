/*
 * Turns each box into four rotated corners, adds it to a draw list with a rising order number, and
 * sorts the list before returning it.
 */
#include "tests/support/QuadList.h"

#include <cmath>

namespace testsupport {

eng::DrawList listOf(const std::vector<Quad>& quads) {
    eng::DrawList l;
    l.reset(eng::DrawLayer{});
    int order = 0;
    for (const auto& q : quads) {
        eng::Vec2 c = q.at.center(), h{q.at.w / 2, q.at.h / 2};
        float cs = std::cos(q.turn), sn = std::sin(q.turn);
        // Signs pick the corner. A 4 by 2 box centred on the origin, turned by pi/2, moves its (1,
        // 1) corner from (2, 1) to (-1, 2).
        auto pt = [&](float sx, float sy) {
            return eng::Vec2{c.x + sx * h.x * cs - sy * h.y * sn, c.y + sx * h.x * sn + sy * h.y * cs};
        };
        // Draw space is y down: bottom-left, top-left, top-right, bottom-right of the source.
        eng::Vec2 corners[4] = {pt(-1, 1), pt(-1, -1), pt(1, -1), pt(1, 1)};
        l.addQuad(q.tex, corners, q.color, nullptr, false, order++);
    }
    l.sort();
    return l;
}

}  // namespace testsupport
