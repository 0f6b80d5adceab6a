#include "engine/demo/DemoCharacter.h"

#include <SDL.h>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

namespace eng {

ENG_REGISTER_COMPONENT(DemoCharacter);
ENG_REGISTER_COMPONENT(DemoPictureFallback);

void DemoCharacter::reflect(Fields& f) {
    Component::reflect(f);
    f.field("animator", animator);
}

void DemoCharacter::awake() {
    // An animator set through the field wins; the children are searched only when this object has
    // none.
    if (!animator) animator = getComponent<Animator>();
    if (!animator && object()) animator = object()->getComponentInChildren<Animator>(true);
}

void DemoCharacter::play(const std::string& state) {
    if (animator) animator->setTrigger(state);
}

std::string DemoCharacter::currentState() const { return animator ? animator->getCurrentStateName(0) : std::string(); }

void DemoPictureFallback::reflect(Fields& f) {
    Component::reflect(f);
    f.field("size", size).field("color", color).field("round", round);
}

void DemoPictureFallback::awake() {
    auto* sr = getComponent<SpriteRenderer>();
    if (!sr || sr->sprite) return;
    int w = std::clamp(static_cast<int>(size.x), 1, 2048), h = std::clamp(static_cast<int>(size.y), 1, 2048);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by pitch, since SDL may pad a row beyond w * 4 bytes.
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            float a = color.a;
            if (round) {
                // Pixel centres map into -1..1: in a 4 by 4 picture a corner gives 0.5625 + 0.5625
                // = 1.125, so it turns transparent.
                float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
                if (dx * dx + dy * dy > 1) a = 0;
            }
            row[x * 4 + 0] = Color::toByte(color.r);
            row[x * 4 + 1] = Color::toByte(color.g);
            row[x * 4 + 2] = Color::toByte(color.b);
            row[x * 4 + 3] = Color::toByte(a);
        }
    }
    sr->sprite = Texture::fromSurface(s, 2.0f);
}

}  // namespace eng
