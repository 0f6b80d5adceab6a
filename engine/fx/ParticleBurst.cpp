/*
 * Keeps a list of particles that play() fills in one go, update() moves and ages, and draw() turns
 * into one tinted quad apiece. A particle carries its own velocity, life and spin from birth,
 * while gravity, sizes and colours are read from the component each frame, so changing those
 * affects particles already in flight. played_ links play() to update(), which uses it to notice
 * once that a burst has run out. canvasCorrection_ is measured lazily while drawing and forgotten
 * when the component is disabled.
 */
#include "engine/fx/ParticleBurst.h"

#include <SDL.h>

#include "engine/core/Frame.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

namespace eng {

ENG_REGISTER_COMPONENT(ParticleBurst);

namespace {

// A white disc with a soft edge, tinted by the particle colour.
std::shared_ptr<Texture> softDot() {
    // Made on the first call and shared by every burst without a picture; a failed surface leaves
    // a null texture that is not tried again.
    static std::shared_ptr<Texture> dot = [] {
        constexpr int n = 32;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) return std::shared_ptr<Texture>();
        for (int y = 0; y < n; ++y) {
            auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < n; ++x) {
                // Pixel centres map to -1..1, so the disc touches the edges of the picture and its
                // corners lie outside it.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                // Opaque up to 0.65 of the radius, then fading to nothing at the rim: d = 0.825
                // gives 0.175 / 0.35 = 0.5.
                float a = clamp01((1.0f - d) / 0.35f);
                row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
                row[x * 4 + 3] = Color::toByte(a);
            }
        }
        return Texture::fromSurface(s, 1.0f);
    }();
    return dot;
}

}  // namespace

void ParticleBurst::reflect(Fields& f) {
    Component::reflect(f);
    f.field("count", count).field("lifetime", lifetime).field("lifetimeVariation", lifetimeVariation);
    f.field("speedMin", speedMin).field("speedMax", speedMax).field("direction", direction).field("spread", spread);
    f.field("gravity", gravity).field("startSize", startSize).field("endSize", endSize);
    f.field("startColor", startColor).field("endColor", endColor).field("spinMax", spinMax).field("picture", picture);
    f.field("playOnAwake", playOnAwake).field("worldSpace", worldSpace).field("destroyWhenDone", destroyWhenDone);
    f.field("sortingOrder", sortingOrder).field("followCanvas", followCanvas);
}

void ParticleBurst::play() {
    if (!object()) return;
    // Bad data gives a harmless burst: no negative counts, lives or sizes, and a cap on the count.
    int n = std::clamp(count, 0, 2000);
    float life = std::max(lifetime, 0.0f);
    if (n == 0 || life <= 0) return;
    Vec2 origin = worldSpace ? object()->position().xy() : Vec2{0, 0};
    // Speeds given the wrong way round still make a valid range.
    float lo = std::min(speedMin, speedMax), hi = std::max(speedMin, speedMax);
    float variation = clamp01(lifetimeVariation);
    for (int i = 0; i < n; ++i) {
        Particle p;
        // The order of the draws (angle, speed, life, rotation, spin) is part of what a seed
        // reproduces; reordering them changes seeded runs.
        float deg = direction + Random::range(-spread / 2, spread / 2);
        if (spread <= 0) deg = direction;
        float speed = Random::range(lo, hi);
        p.position = origin;
        p.velocity = Vec2{std::cos(deg * kDegToRad), std::sin(deg * kDegToRad)} * speed;
        // With lifetime 0.8 and variation 0.3 a life falls between 0.56 and 0.8 seconds. The floor
        // matters at variation 1, where the product can reach zero and draw() divides by it.
        p.life = std::max(life * (1.0f - Random::range(0.0f, variation)), 1e-3f);
        p.rotation = Random::range(0.0f, 360.0f);
        p.spin = spinMax > 0 ? Random::range(-spinMax, spinMax) : 0.0f;
        particles_.push_back(p);
    }
    played_ = true;
}

// Leaves played_ set, so after a burst the next update() takes the empty list as its end and, with
// destroyWhenDone, destroys the object.
void ParticleBurst::clear() { particles_.clear(); }

void ParticleBurst::onEnable() {
    if (playOnAwake) play();
}

// Resetting played_ keeps update() from taking this clearing for a finished burst once the object
// is active again. The correction is measured anew, since the object may by then sit under another
// canvas.
void ParticleBurst::onDisable() {
    particles_.clear();
    played_ = false;
    canvasCorrection_ = 0;
}

float ParticleBurst::canvasCorrection() {
    if (!followCanvas || worldSpace) return 1;
    if (canvasCorrection_ > 0) return canvasCorrection_;
    Canvas* canvas = Canvas::rootOf(object());
    Camera* cam = canvas ? canvas->camera() : nullptr;
    // This 1 is not stored, so a burst that moves under a camera canvas later is still measured
    // then.
    if (!cam) return 1;  // not under a camera canvas (yet): world units are what they say
    // A canvas object's world size per canvas unit is the scale factor over the camera's pixels per
    // unit, and those follow the screen's height: compare now with the scaler's reference screen.
    auto* scaler = canvas->getComponent<CanvasScaler>();
    const float screenHeight = Screen::size().y;
    if (!scaler || !scaler->enabled() || !(screenHeight > 0)) return canvasCorrection_ = 1;
    const Vec2 reference = scaler->referenceResolution;
    const float atReference = scaler->computeScaleFactor(reference) / reference.y;
    const float now = canvas->scaleFactor() / screenHeight;
    // An object that kept its world size has a local scale of that size divided by the canvas
    // scale, so multiplying by now / atReference swaps in the reference scale. Factor 1 at height
    // 1080 against 0.8 at height 768 gives (0.8 / 768) / (1 / 1080) = 1.125.
    canvasCorrection_ = atReference > 0 && now > 0 ? now / atReference : 1;
    return canvasCorrection_;
}

void ParticleBurst::update() {
    float dt = Time::deltaTime();
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so gravity already counts in the same step.
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (played_ && particles_.empty()) {
        // Cleared first so that one burst ends once; a later play() sets it again.
        played_ = false;
        if (destroyWhenDone) SceneObject::destroy(object());
    }
}

void ParticleBurst::draw(DrawList& list) {
    if (particles_.empty()) return;
    std::shared_ptr<Texture> tex = picture ? picture : softDot();
    const float k = canvasCorrection();
    // The correction sits innermost, so it scales flight distances as well as particle sizes about
    // the object's origin.
    Affine toWorld = worldSpace ? Affine{} : object()->localToWorld() * Affine::trs({0, 0}, 0, {k, k});
    for (const auto& p : particles_) {
        float t = clamp01(p.age / p.life);
        // Sizes are full widths and the corners need half: 0.3 to 0.05 at t = 0.5 is 0.175, half
        // 0.0875. A size that runs below zero is held at zero and skipped.
        float half = std::max(lerpf(startSize, endSize, t), 0.0f) / 2;
        if (half <= 0) continue;
        Affine m = toWorld * Affine::trs(p.position, p.rotation, {1, 1});
        Vec2 c[4] = {m.apply({-half, -half}), m.apply({-half, half}), m.apply({half, half}), m.apply({half, -half})};
        list.addQuad(tex, c, Color::lerp(startColor, endColor, t), this, false, sortingOrder);
    }
}

}  // namespace eng
