#include "engine/demo/DemoMover.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"

namespace eng {

ENG_REGISTER_COMPONENT(DemoMover);

void DemoMover::reflect(Fields& f) {
    Component::reflect(f);
    f.field("from", from).field("to", to).field("seconds", seconds).field("flip", flip);
}

void DemoMover::start() { startRoutine(swim()); }

Routine DemoMover::swim() {
    Vec3 a = from, b = to;
    // A way takes at least a frame: a zero, negative or unreadable time would turn round without
    // ever waiting for one, and hold the frame for ever.
    const float way = std::isfinite(seconds) && seconds > 0.01f ? seconds : 0.01f;
    for (;;) {
        float t = 0;
        if (flip)
            if (auto* s = getComponent<SpriteRenderer>()) s->flipX = b.x < a.x;
        while (t < way) {
            t += Time::deltaTime();
            float k = std::min(1.0f, t / way);
            float eased = k * k * (3 - 2 * k);
            Vec3 p = Vec3::lerp(a, b, eased);
            p.y += 0.25f * std::sin(t * 4.0f);
            object()->setPosition(p);
            co_await wait::nextFrame();
        }
        std::swap(a, b);
    }
}

}  // namespace eng
