#pragma once
// A one-shot burst of small pictures (sparkles, stars, confetti).
//
// play() emits `count` particles at once at the object's origin. Each flies in a direction drawn
// within `spread` degrees around `direction` (0 = right, 90 = up; spread 360 = all around) at a
// speed drawn in [speedMin, speedMax], falls by `gravity` (units/s², towards -y), and lives
// lifetime × (1 - a draw in [0, lifetimeVariation]) seconds while its size goes from startSize to
// endSize and its colour from startColor to endColor. Draws use eng::Random (seeded by --seed).
//
// Units: with worldSpace false (the default) particles live in the object's local space, so they
// move, turn and scale with the object and work the same in world space and under canvases (sizes
// and speeds are local units: world units for a world object of scale 1, canvas units under a
// canvas). With worldSpace true they are emitted at the object's world position and then fly in
// world coordinates (the object's world units: pixels under an overlay canvas), whatever the
// object does afterwards.
//
// followCanvas is for a burst made in world units (a world object of scale 1) and then moved under
// a camera-mode canvas with its world size kept, as an effect dropped on a UI object is. Its size
// within the canvas would then depend on the canvas's scale at that moment, which the window's shape
// sets (the same burst came out a third bigger beside the UI at 4:3 than at 16:9). With followCanvas
// the burst measures the canvas once, when it first draws under it, and comes out the size it has
// beside the UI at the canvas scaler's reference resolution, at every window shape; later changes of
// the canvas scale it along with the UI. Off the canvas, or with worldSpace, it changes nothing.
//
// Frame timing: particles move in the update phase by Time::deltaTime (a burst played in frame N's
// update first moves in frame N+1; a burst played on awake shows at the origin in its first frame).
// They draw through the DrawList under whatever layer the object is in (sortingOrder among world
// sprites; inside a canvas, its order within the canvas). Deactivating the object clears the burst;
// playOnAwake plays again each time it becomes active. isPlaying() is true while any particle lives.
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

class Texture;

class ParticleBurst : public Component {
    ENG_COMPONENT(ParticleBurst)
public:
    ParticleBurst() { setDrawable(true); }

    int count = 12;
    float lifetime = 0.8f;                    // seconds
    float lifetimeVariation = 0.3f;           // 0..1
    float speedMin = 1.5f, speedMax = 3.0f;   // units per second
    float direction = 90;                     // degrees
    float spread = 360;                       // degrees
    float gravity = 2.0f;                     // units per second², towards -y
    float startSize = 0.3f, endSize = 0.05f;  // units
    Color startColor{1, 0.95f, 0.5f, 1};
    Color endColor{1, 0.8f, 0.2f, 0};
    float spinMax = 180;               // degrees per second, drawn in [-spinMax, spinMax]
    std::shared_ptr<Texture> picture;  // null: a soft round dot
    bool playOnAwake = true;
    bool worldSpace = false;
    bool destroyWhenDone = false;  // destroy the object once a burst has ended
    int sortingOrder = 10;
    bool followCanvas = false;

    void reflect(Fields& f) override;
    // Emits a new burst (particles of an earlier one keep flying).
    void play();
    void clear();
    bool isPlaying() const { return !particles_.empty(); }
    int aliveCount() const { return static_cast<int>(particles_.size()); }

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void draw(DrawList& list) override;

    struct Particle {
        Vec2 position;  // local units (world coordinates with worldSpace)
        Vec2 velocity;
        float age = 0, life = 1;
        float rotation = 0, spin = 0;
    };
    const std::vector<Particle>& particles() const { return particles_; }

private:
    float canvasCorrection();  // the followCanvas factor, measured once under a camera canvas
    std::vector<Particle> particles_;
    bool played_ = false;
    float canvasCorrection_ = 0;  // 0: not measured yet
};

}  // namespace eng
